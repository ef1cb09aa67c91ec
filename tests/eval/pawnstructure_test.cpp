// Pawn structure: the value of every pawn on cases worked out by hand, and the parts kept for every phase.
#include "eval_util.h"

namespace evaltest {
namespace {

using PawnStructureTest = EvalTest;

struct PawnCase {
    const char* fen;
    int expected;
    const char* why;
};

TEST_F(PawnStructureTest, HandWorkedScores) {
    const PawnCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, "start"},
        // a7 against a bare king (Black phase 0): isolated and open -36, passed 6 x 48.
        {"k7/P7/8/8/8/8/8/7K w - -", -36 + 288, "passed a7"},
        // h5 with Black g7 and f7: h5 isolated, open (-36) and backward (g7 on h5 + 15): -12 -> -48.
        // g7 is supported by f7, open, not passed (h5), duo with f7 at rank 1 (0): 0.
        // f7 is passed for Black: 6 x 1 (the entry of c2 = f2): 6. Total -48 - 6.
        {"4k3/5pp1/8/7P/8/8/8/4K3 w - -", -54, "backward h5"},
        // With h7 as well the h-file is closed: h5 isolated only (-15), no backward term; h7 and g7 0.
        {"4k3/5ppp/8/7P/8/8/8/4K3 w - -", -21, "backward h5, not open"},
        // e2 blocked by e3: e2 isolated, not open (-15), blocked at rank 1 (-18); e3 (rank 5 for Black)
        // isolated, not open: -15, blocked at its rank 5: 0.
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - -", -33 + 15, "blocked e2"},
        // e4 against e5: both isolated and closed, blocked at rank 3 (0): they cancel.
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - -", 0, "blocked e4"},
        // Black with the full set of pieces (phase 3): d4 isolated and open (-18), passed 2 x 3, centre 6 x 3.
        {"rnbqkbnr/8/8/8/3P4/8/8/4K3 w kq -", -18 + 6 + 18, "centre d4"},
        // Doubled d2 and d4: the rear pawn is doubled and isolated, open: -24, passed 2 x 1, centre 1 x 3;
        // d4 as before: 6. Total -19 + 6.
        {"rnbqkbnr/8/8/8/3P4/8/3P4/4K3 w kq -", -13, "doubled d-pawns"},
        // Duo d4 e4: each not isolated, open (0), passed 2 x 3, duo at rank 3 (2), centre 6 x 3: 26 each.
        {"rnbqkbnr/8/8/8/3PP3/8/8/4K3 w kq -", 52, "duo d4 e4"},
        // The Black mirror of the duo with White's full set: -52.
        {"4k3/8/8/3pp3/8/8/8/RNBQKBNR w KQ -", -52, "black duo d5 e5"},
        // Centre table is not left-right symmetric: c4 gets 3, f4 1 (for both colours). With Black's
        // full set, c4 alone: -18 + 2 x 6 (c4 passed entry 6) + 3 x 3 = 3; f4 alone: -18 + 12 + 3 = -3.
        {"rnbqkbnr/8/8/8/2P5/8/8/4K3 w kq -", 3, "centre c4"},
        {"rnbqkbnr/8/8/8/5P2/8/8/4K3 w kq -", -3, "centre f4"},
        {"4k3/8/8/2p5/8/8/8/RNBQKBNR w KQ -", -3, "black centre c5"},
        {"4k3/8/8/5p2/8/8/8/RNBQKBNR w KQ -", 3, "black centre f5"},
    };
    for (const PawnCase& c : cases) {
        Position pos;
        Prepare(pos, c.fen);
        EXPECT_EQ(evaluation.PawnStructure(), c.expected) << c.why << ": " << c.fen;
        EXPECT_EQ(evaluation.ProbePawns(), c.expected) << c.why << ": " << c.fen;
    }
}

// The phases that weigh a pawn are the opponent's: the same White pawn counts differently as Black's
// pieces go, and not at all differently as White's go.
TEST_F(PawnStructureTest, WeightsFollowTheOpponentsPhase) {
    Position pos;
    Prepare(pos, "4k3/8/8/8/3P4/8/8/RNBQKBNR w KQ -");  // Black phase 0
    EXPECT_EQ(evaluation.PawnStructure(), -36 + 6 * 3 + 0);
    Prepare(pos, "3qk3/8/8/8/3P4/8/8/4K3 w - -");  // Black phase 1
    EXPECT_EQ(evaluation.PawnStructure(), -33 + 4 * 3 + 6 * 1);
    Prepare(pos, "r2qk3/8/8/8/3P4/8/8/4K3 w - -");  // Black phase 1 (15)
    EXPECT_EQ(evaluation.PawnStructure(), -33 + 4 * 3 + 6 * 1);
    Prepare(pos, "r2qk2r/8/8/8/3P4/8/8/4K3 w - -");  // Black phase 2 (20)
    EXPECT_EQ(evaluation.PawnStructure(), -27 + 3 * 3 + 6 * 2);
}

// The parts kept for every phase give PawnStructure's score at each of the sixteen phase pairs, on a slot
// that has just been filled and on one filled before (the same pawns at other phases), for structures of
// real games and random walks, and for two structures with the same pawn squares and the colours exchanged
// (they share a pawn key, so they meet in one slot).
TEST_F(PawnStructureTest, PartsGiveTheScoreAtEveryPhase) {
    std::vector<Position> positions = RealGamePositions();
    for (const std::string& fen : RandomWalkPositions(20, 80, 7)) positions.emplace_back(fen.c_str());
    positions.emplace_back("4k3/8/8/3P4/4p3/8/8/4K3 w - -");
    positions.emplace_back("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    for (Position& p : positions) {
        evaluation.SetPhases(&p);
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b) {
                evaluation.whitePhase = w;
                evaluation.blackPhase = b;
                ASSERT_EQ(evaluation.PawnStructureByParts(), evaluation.PawnStructure())
                    << Fen(p) << " phases " << w << " " << b;
            }
    }
}

}  // namespace
}  // namespace evaltest
