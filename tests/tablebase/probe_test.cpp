// The wrapper: start-up lines, the score scale, every compression scheme, positions with more men than
// the tables, castling rights, an e.p. square in a pawn ending, and the colour-exchanged tables.
#include <string>

#include "tablebase/kit/tbkit.h"
#include "tb_fixture.h"

namespace {

TEST(EGTBProbeScale, ScoresOfByteValues) {
    struct Case {
        int d, score;
    };
    const Case cases[] = {{126, 99998}, {125, 99996}, {1, 99748}, {0, 0}, {-1, -99749}, {-125, -99997}, {-126, -99999}};
    for (const Case& c : cases) EXPECT_EQ(EGTBProbe::ScoreOfValue(c.d), c.score) << c.d;
}

class EGTBProbeTest : public tbtest::TablebaseTest {
protected:
    int Probe(const char* fen, int& score) {
        Position pos;
        EXPECT_EQ(pos.SetPosition(fen), 0) << fen;
        return egtbProbe->DoEGTBProbe(pos, score);
    }
    // Drops the shared wrapper, for tests that start one of their own.
    void DropShared() {
        delete egtbProbe;
        egtbProbe = nullptr;
    }
};

// The same positions through each of the package's four compression schemes, with the start-up lines.
TEST_F(EGTBProbeTest, EveryCompressionScheme) {
    const char* fens[] = {"8/8/8/4k3/8/8/8/3QK3 w - -", "8/8/8/4k3/8/8/8/3QK3 b - -", "7k/5K2/6R1/8/8/8/8/8 b - -",
                          "8/8/8/8/8/k7/4P3/4K3 w - -", "8/8/8/8/8/1k6/8/K1B5 w - -", "8/8/8/8/8/1k6/1q6/K7 w - -"};
    int reference[6];
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Probe(fens[i], reference[i])) << fens[i];
    DropShared();
    for (int scheme = 1; scheme <= 4; ++scheme) {
        SCOPED_TRACE(scheme);
        std::string printed;
        EGTBProbe* probe = tbtest::MakeProbe(tbtest::PackageDir(scheme), 3, &printed);
        EXPECT_EQ(printed, "Egtbs initializated(3)\nEgtb cache size 3M\n");
        EXPECT_EQ(probe->menCount, 3);
        EXPECT_EQ(TbScheme(), scheme);
        for (int i = 0; i < 6; ++i) {
            Position pos;
            ASSERT_EQ(pos.SetPosition(fens[i]), 0);
            int score = 1;
            ASSERT_TRUE(probe->DoEGTBProbe(pos, score)) << fens[i];
            EXPECT_EQ(score, reference[i]) << fens[i];
        }
        delete probe;
    }
}

TEST_F(EGTBProbeTest, KnownValues) {
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", -99999},  // mated at once
        {"7k/5K2/8/6Q1/8/8/8/8 w - -", 99998},   // mate in one: the opponent is mated one ply on
        {"7k/8/5K2/6Q1/8/8/8/8 b - -", -99997},  // mated in one
        {"7k/5K2/6Q1/8/8/8/8/8 b - -", 0},       // stalemated: a draw scores exactly 0
        {"8/8/8/8/8/1k6/8/K1B5 w - -", 0},       // a lone bishop cannot win
        {"8/8/8/8/3k4/8/1q6/K7 w - -", 0},       // the queen stands en prise and is taken
        {"8/8/8/8/8/1k6/1q6/K7 w - -", -99999},  // mated at once by a black queen (exchanged table)
        {"K7/8/1k6/8/8/8/8/7q w - -", -99997},   // mated in one by a black queen
    };
    for (const Case& c : cases) {
        int score = 12345;
        ASSERT_TRUE(Probe(c.fen, score)) << c.fen;
        Position pos;
        pos.SetPosition(c.fen);
        int library = 0;
        ASSERT_TRUE(tbtest::LibraryScore(pos, library));
        EXPECT_EQ(score, library) << c.fen;
        EXPECT_EQ(score, c.score) << c.fen;
    }
}

// A position with more men than the tables is declined during the slot scan, before the kit is asked:
// with the men count lowered to 2, the kit (which has kqk) is never reached.
TEST_F(EGTBProbeTest, MoreMenThanTheTablesAreDeclined) {
    int score = 777;
    EXPECT_FALSE(Probe("8/8/8/4k3/8/8/8/2RQK3 w - -", score));   // four men
    EXPECT_FALSE(Probe("8/8/8/4k3/8/8/2PPPP2/4K3 w - -", score)); // four pawns of one colour
    EXPECT_FALSE(Probe("8/8/8/4k3/8/8/8/4K3 w - -", score));     // kings alone: no table
    EXPECT_TRUE(Probe("8/8/8/4k3/8/8/8/3QK3 w - -", score));
    const int saved = egtbProbe->menCount;
    egtbProbe->menCount = 2;
    const unsigned long long before = TbStats().probes;
    score = 777;
    EXPECT_FALSE(Probe("8/8/8/4k3/8/8/8/3QK3 w - -", score));
    EXPECT_EQ(TbStats().probes, before);
    EXPECT_EQ(score, 777) << "a declined probe writes no score";
    egtbProbe->menCount = saved;
}

// Tables know no castling: with any right left the position is not probed.
TEST_F(EGTBProbeTest, CastlingRightsAreNotProbed) {
    int score = 0;
    EXPECT_FALSE(Probe("4k3/8/8/8/8/8/8/R3K3 w Q -", score));
    EXPECT_FALSE(Probe("4k3/8/8/8/8/8/8/R3K3 b Q -", score));
    EXPECT_FALSE(Probe("r3k3/8/8/8/8/8/8/4K3 w q -", score));
    EXPECT_TRUE(Probe("4k3/8/8/8/8/8/8/R3K3 w - -", score));
}

// A pawn that has just moved two squares: the position keeps e4 as its e.p. pawn, the index carries it
// and the kit hands the library e3; with no pawn to take it, the value is that of the plain position.
TEST_F(EGTBProbeTest, EnPassantPawnInAPawnEnding) {
    Position withEp, plain;
    ASSERT_EQ(withEp.SetPosition("8/8/8/8/3kP3/8/8/4K3 b - e3"), 0);
    ASSERT_EQ(plain.SetPosition("8/8/8/8/3kP3/8/8/4K3 b - -"), 0);
    int a = 1, b = 2;
    ASSERT_TRUE(egtbProbe->DoEGTBProbe(withEp, a));
    ASSERT_TRUE(egtbProbe->DoEGTBProbe(plain, b));
    EXPECT_EQ(a, b);
}

// The colour-exchanged table answers from the real side to move's view: a position and its colour
// mirror (ranks flipped, colours and side exchanged) score the same.
TEST_F(EGTBProbeTest, MirroredPositionsScoreAlike) {
    const char* pairs[][2] = {
        {"8/8/8/4k3/8/8/8/3QK3 w - -", "3qk3/8/8/8/4K3/8/8/8 b - -"},
        {"8/8/8/8/8/k7/4P3/4K3 w - -", "4k3/4p3/K7/8/8/8/8/8 b - -"},
        {"8/8/8/8/8/k7/4P3/4K3 b - -", "4k3/4p3/K7/8/8/8/8/8 w - -"},
        {"8/2k5/8/1P6/8/8/8/3K4 b - -", "3k4/8/8/8/1p6/8/2K5/8 w - -"},
        {"7k/5K2/8/6R1/8/8/8/8 w - -", "8/8/8/8/6r1/8/5k2/7K b - -"},
    };
    for (const auto& p : pairs) {
        int a = 1, b = 2;
        ASSERT_TRUE(Probe(p[0], a)) << p[0];
        ASSERT_TRUE(Probe(p[1], b)) << p[1];
        EXPECT_EQ(a, b) << p[0];
    }
}

}  // namespace
