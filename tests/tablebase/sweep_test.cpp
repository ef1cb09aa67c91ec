// Every position of the 3-man tables, both sides to move and both colourings: the wrapper's score
// must be the library's own answer for the position as it stands, converted by hand.
#include <cctype>
#include <string>

#include "tb_fixture.h"

namespace {

struct Material {
    char piece;  // FEN letter of the one man besides the kings; upper case for White's
    int minWins; // positions (of both sides to move) the table must show won for the side with the man
};

void PrintTo(const Material& m, std::ostream* os) { *os << m.piece; }

class SweepTest : public tbtest::TablebaseTest, public ::testing::WithParamInterface<Material> {};

TEST_P(SweepTest, EveryPositionAgreesWithTheLibrary) {
    const Material m = GetParam();
    const bool pawn = std::tolower(m.piece) == 'p';
    const int holder = std::isupper(m.piece) ? WHITE : BLACK;
    int checked = 0, wins = 0, draws = 0, losses = 0, mismatches = 0;
    Position pos;
    for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk) {
            const int df = FileOf(wk) - FileOf(bk), dr = RankOf(wk) - RankOf(bk);
            if (df * df <= 1 && dr * dr <= 1) continue;
            for (int sq = pawn ? 8 : 0; sq < (pawn ? 56 : 64); ++sq) {
                if (sq == wk || sq == bk) continue;
                for (int side = 0; side < 2; ++side) {
                    // Positions where the side that has just moved stands in check are refused by the set-up.
                    if (pos.SetPosition(tbtest::ThreeMenFen(wk, bk, sq, m.piece, side).c_str()) != 0) continue;
                    if (pos.InCheck(side ^ 1)) continue;
                    int expected = 0, actual = 0;
                    ASSERT_TRUE(tbtest::LibraryScore(pos, expected)) << tbtest::ThreeMenFen(wk, bk, sq, m.piece, side);
                    const int answered = egtbProbe->DoEGTBProbe(pos, actual);
                    if (!answered || actual != expected) {
                        if (++mismatches <= 5)
                            ADD_FAILURE() << tbtest::ThreeMenFen(wk, bk, sq, m.piece, side) << ": library " << expected
                                          << ", wrapper " << (answered ? std::to_string(actual) : "no answer");
                    }
                    ++checked;
                    if (expected == 0) ++draws;
                    else if ((expected > 0) == (side == holder)) ++wins;  // won for the side with the man
                    else ++losses;
                }
            }
        }
    EXPECT_EQ(mismatches, 0);
    // The counts show the sweep met the whole table, won and drawn; the lone king never wins.
    EXPECT_GT(checked, pawn ? 150000 : 200000);
    EXPECT_GE(wins, m.minWins);
    EXPECT_GT(draws, 0);
    EXPECT_EQ(losses, 0);
}

// Minor pieces alone never win; queen, rook and pawn do.
INSTANTIATE_TEST_SUITE_P(
    ThreeMen, SweepTest,
    ::testing::Values(Material{'Q', 300000}, Material{'q', 300000}, Material{'R', 300000}, Material{'r', 300000},
                      Material{'P', 100000}, Material{'p', 100000}, Material{'B', 0}, Material{'b', 0},
                      Material{'N', 0}, Material{'n', 0}),
    [](const ::testing::TestParamInfo<Material>& info) {
        const char p = info.param.piece;
        return std::string(std::isupper(p) ? "White" : "Black") + static_cast<char>(std::toupper(p));
    });

}  // namespace
