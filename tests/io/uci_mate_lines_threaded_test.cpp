// Transcripts of the UCI mode along a mating line: go infinite on the position after the mating move prints
// its line before stop (the answer comes from the table), and the mate distance after an earlier search is
// the one a fresh engine gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "io/uci_transcript.h"

namespace {

const std::string kFen = "r2Bk2r/ppp2ppp/3p4/2bNp3/2Pnn1b1/3P4/PP2NPPP/R2QKB1R b KQkq - 1 1";
constexpr int kTimeoutMs = 60000;

class UciMateLinesThreadedTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};
// The last info line with a score before the bestmove of a search, taken apart.
ucitest::Info LastInfo(ucitest::UciTranscript& u) {
    std::vector<std::string> before;
    EXPECT_NE(u.ReadBestMove(&before), "");
    ucitest::Info last;
    for (const std::string& l : before) {
        ucitest::Info i;
        if (ucitest::ParseInfo(l, i) && !i.pv.empty()) last = i;
    }
    return last;
}

}  // namespace

TEST_F(UciMateLinesThreadedTest, GoInfiniteAfterTheMatingMoveShowsItsLineBeforeStop) {
    ucitest::UciTranscript u;
    u.engine().Send("position fen " + kFen + "\ngo infinite\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(u.engine().ReadUntil([](const std::string& l) { return l.find(" score mate 2 ") != std::string::npos; },
                                     seen, kTimeoutMs));
    u.engine().Send("stop\n");
    ASSERT_NE(u.ReadBestMove(), "");
    u.engine().Send("position fen " + kFen + " moves d4f3\ngo infinite\n");
    seen.clear();
    ASSERT_TRUE(u.engine().ReadUntil([](const std::string& l) { return ucitest::StartsWith(l, "info depth"); }, seen,
                                     kTimeoutMs));
    ucitest::Info info;
    ASSERT_TRUE(ucitest::ParseInfo(seen.back(), info)) << seen.back();
    EXPECT_TRUE(info.mate);
    EXPECT_EQ(info.score, -1);
    ASSERT_FALSE(info.pv.empty());
    EXPECT_EQ(info.pv[0], "g2f3");
    u.engine().Send("stop\n");
    std::string move, ponder;
    ASSERT_TRUE(ucitest::ParseBestMove(u.ReadBestMove(), move, ponder));
    EXPECT_EQ(move, "g2f3");
    EXPECT_EQ(u.Quit(), 0);
}

// Mate in 1 after the search of the mate in 2 two plies before, as from a fresh engine (once mate 2).
TEST_F(UciMateLinesThreadedTest, MateDistanceAfterAnEarlierSearch) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "after the search of the parent" : "fresh");
        ucitest::UciTranscript u;
        if (earlier) {
            u.engine().Send("position fen " + kFen + "\ngo depth 8\n");
            const ucitest::Info parent = LastInfo(u);
            EXPECT_TRUE(parent.mate);
            EXPECT_EQ(parent.score, 2);
        }
        u.engine().Send("position fen " + kFen + " moves d4f3 g2f3\ngo depth 8\n");
        const ucitest::Info child = LastInfo(u);
        EXPECT_TRUE(child.mate);
        EXPECT_EQ(child.score, 1);
        EXPECT_EQ(u.Quit(), 0);
    }
}
