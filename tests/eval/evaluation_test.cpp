// The evaluation driver: material, the pawnless draws, check penalties, bishop pair, imbalance, the
// opposite-bishop quartering, unstoppable pawns and the lazy estimate.
#include "eval/evaltables.h"
#include "eval/evaltestpositions.h"
#include "eval_util.h"

namespace evaltest {
namespace {

using EvaluationTest = EvalTest;
using evaltables::KING_END;

constexpr int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// The full evaluation after the lazy estimate reuses its pawn score: it equals the evaluation from scratch.
TEST_F(EvaluationTest, EvaluationAfterTheLazyEstimateIsTheFullEvaluation) {
    int compared = 0;
    for (Position pos : RealGamePositions()) {
        for (int sign : {1, -1}) {
            const int full = evaluation.EvaluatePos(sign, &pos);
            int lazy;
            evaluation.TryLazyEval(sign, &pos, 0, 1, lazy);
            ASSERT_EQ(evaluation.EvaluateAfterLazy(sign), full);
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST_F(EvaluationTest, StartPositionIsZeroForBothSigns) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    EXPECT_EQ(Eval(start, 1), 0);
    EXPECT_EQ(Eval(start, -1), 0);
    Position pos;
    Prepare(pos, start);
    EXPECT_EQ(evaluation.whitePhase, 3);
    EXPECT_EQ(evaluation.blackPhase, 3);
    EXPECT_EQ(evaluation.pawnPhase, 4);
    EXPECT_EQ(evaluation.WhiteKingProtection(), 96);
    EXPECT_EQ(evaluation.BlackKingProtection(), 96);
    testing::internal::CaptureStdout();
    PawnHashTable table(1);
    testing::internal::GetCapturedStdout();
    pawnHashTable = &table;
    EXPECT_EQ(Eval(start, 1), 0);
    EXPECT_EQ(Eval(start, 1), 0);  // now from the table
    int lazy = 1;
    EXPECT_FALSE(evaluation.TryLazyEval(-1, &pos, -1, 1, lazy));
    EXPECT_EQ(lazy, 0);
}

TEST_F(EvaluationTest, PhasesFromMaterial) {
    const struct { const char* fen; int white, black, pawns; } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0, 0},
        {"3qk3/pppppppp/8/8/8/8/PPPP4/RN2K3 w - -", 1, 1, 3},        // 8 and 10; 12 pawns
        {"r2qk2r/pppppppp/8/8/8/8/PP6/RNB1K3 w - -", 1, 2, 2},       // 11 and 20; 10 pawns
        {"rn1qkb1r/8/8/8/8/8/8/RNBQKBNR w - -", 3, 3, 0},            // 32 and 26
        {"qqqqk3/8/8/8/8/8/8/r6K w - -", 0, 3, 0},                   // 45: clamped at 3
    };
    for (const auto& c : cases) {
        Position pos;
        Prepare(pos, c.fen);
        EXPECT_EQ(evaluation.whitePhase, c.white) << c.fen;
        EXPECT_EQ(evaluation.blackPhase, c.black) << c.fen;
        EXPECT_EQ(evaluation.pawnPhase, c.pawns) << c.fen;
    }
}

// Without pawns, bare kings, a minor each or less, or a rook each: only the kings' end-game squares.
TEST_F(EvaluationTest, PawnlessDrawsScoreTheKingsOnly) {
    const struct { const char* fen; const char* wk; const char* bk; } cases[] = {
        {"k7/8/8/8/3K4/8/8/8 w - -", "d4", "a8"},
        {"k7/8/8/8/3K4/8/8/5B2 b - -", "d4", "a8"},
        {"k7/8/8/8/3K4/8/8/5N2 w - -", "d4", "a8"},
        {"k7/8/2b5/8/3K4/8/8/5N2 w - -", "d4", "a8"},
        {"k7/8/2n5/8/3K4/8/8/5N2 w - -", "d4", "a8"},
        {"7k/3r4/8/8/4K3/8/8/R7 w - -", "e4", "h8"},
        {"8/8/4k3/8/8/8/1b6/K7 w - -", "a1", "e6"},
    };
    for (const auto& c : cases) {
        const int expected = KING_END[Sq(c.wk)] - KING_END[63 - Sq(c.bk)];
        EXPECT_EQ(Eval(c.fen, 1), expected) << c.fen;
        EXPECT_EQ(Eval(c.fen, -1), -expected) << c.fen;
    }
    // d4 = 21 against a8 (its entry is that of h1 = -24): 45.
    EXPECT_EQ(Eval("k7/8/8/8/3K4/8/8/5B2 b - -"), 45);
}

// Hand-computed full evaluations of small positions.
TEST_F(EvaluationTest, HandWorkedTotals) {
    const struct { const char* fen; int expected; const char* why; } cases[] = {
        // Rook against bare king: 100 x 5 + 45 x 5; kings -12 and (e8 as d1) -12 cancel; rook a1 PST 0 and
        // open file 18; imbalance 64 - 0 and no pawns.
        {"4k3/8/8/8/8/8/8/R3K3 w - -", 725 + 18 + 64, "rook against king"},
        {"4k3/8/8/8/8/8/8/R3K3 b - -", 725 + 18 + 64, "rook against king, Black to move"},
        // With a pawn a2: 100 x 6 + 225 + 15; pawn isolated and open -36, passed 6 x 3; the rook's file is
        // no longer open; imbalance 64 - 96 (one pawn). The Black king e8 is in the pawn's square.
        {"4k3/8/8/8/8/8/P7/R3K3 w - -", 840 - 18 + 0 - 32, "rook and pawn against king"},
        // Rook and pawn against rook: the full evaluation runs (the draw rule needs no pawns).
        // Material 100 + 15, pawn -18, kings cancel; rook a1 0 (own pawn in front); Black rook h8: PST of
        // a1 = 0 and open file 18; imbalance 64 - 4 x 5 and -96 for the single pawn.
        {"4k2r/8/8/8/8/8/P7/R3K3 w - -", 100 + 15 - 18 + 0 - 18 + (64 - 20) - 96, "rook and pawn against rook"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.fen), c.expected) << c.why << ": " << c.fen;
}

// Being in check costs 24: a Black rook on d8 or e8 has the same terms, only e8 gives check.
TEST_F(EvaluationTest, InCheckPenalty) {
    const int quiet = Eval("k2r4/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(Eval("k3r3/8/8/8/8/8/8/4K3 w - -"), quiet - 24);
    const int quietBlack = Eval("4k3/8/8/8/8/8/8/K2R4 b - -");
    EXPECT_EQ(Eval("4k3/8/8/8/8/8/8/K3R3 b - -"), quietBlack + 24);
}

// The evaluation of a position assembled from its parts (steps before the quartering), for the
// rules that come after them.
int PartsBeforeQuarter(Position& pos, int pair, int imbalance) {
    Evaluation& e = evaluation;
    e.SetPhases(&pos);
    int t = 145 * (pos.wmaterial - pos.bmaterial) + 115 * (pos.wpmaterial - pos.bpmaterial) + e.ProbePawns();
    t += e.WhiteKingProtection() - (pos.InCheck(WHITE) ? 24 : 0);
    t -= e.BlackKingProtection() - (pos.InCheck(BLACK) ? 24 : 0);
    return t + e.PieceTerms() + pair + imbalance;
}

TEST_F(EvaluationTest, ImbalanceAndFewPawns) {
    const struct { const char* fen; int imbalance; const char* why; } cases[] = {
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/2Q1K3 w - -", 64 - 0, "queen up, Black without pieces"},
        {"3rk3/ppp5/8/8/8/8/PP6/3RK2R w - -", 64 - 20 - 48, "rook up, two pawns"},
        {"3rk3/ppp5/8/8/8/8/P7/3RK2R w - -", 64 - 20 - 96, "rook up, one pawn"},
        {"3rk3/ppp5/8/8/8/8/8/3RK2R w - -", 64 - 20, "rook up, no pawns: not marked down"},
        {"3rk3/ppp5/8/8/8/8/PPP5/3RK2R w - -", 64 - 20 - 24, "rook up, three pawns"},
        {"3rk3/ppp5/8/8/8/8/PPPP4/3RK2R w - -", 64 - 20, "rook up, four pawns"},
        {"1r1qk3/8/8/8/8/8/8/1R1QK2R w - -", 64 - 60, "Black piece material 15"},
        {"1r1rk1nn/8/8/8/8/8/8/1R1QK2R w - -", 64 - 64, "Black piece material 16"},
        {"1r1rkbnn/8/8/8/8/8/8/RR1QK2R w - -", 0, "Black piece material 19: no bonus"},
        {"3qk3/pp6/8/8/8/8/PP6/3RK2R w - -", 0, "equal units"},
        {"3qk2r/pp6/8/8/8/8/PP6/3RK3 w - -", -(64 - 20) + 48, "Black ahead: mirror of the two-pawn case"},
        {"4k3/8/8/8/8/8/1p6/4K3 w - -", -(64 - 0) - (-96), "Black pawn up against a bare king"},
    };
    for (const auto& c : cases) {
        Position pos;
        ASSERT_EQ(pos.SetPosition(c.fen), 0) << c.fen;
        evaluation.SetPhases(&pos);
        const int unstoppable = evaluation.UnstoppablePawns();
        const int expected = PartsBeforeQuarter(pos, 0, c.imbalance) + unstoppable;
        EXPECT_EQ(evaluation.EvaluatePos(1, &pos), expected) << c.why << ": " << c.fen;
    }
}

// The pair of the initial bishops' slots counts by the number of pawns; a promoted bishop never does.
TEST_F(EvaluationTest, BishopPairByPawnPhase) {
    const struct { const char* fen; int pair; } cases[] = {
        {"r6k/1P6/8/8/8/8/8/2B3K1 w - -", 99},                  // 0 pawns after the promotion
        {"r6k/1P4pp/8/8/8/8/PP6/2B3K1 w - -", 66},              // 4
        {"r6k/1P2pppp/8/8/8/8/PPPP4/2B3K1 w - -", 48},          // 8
        {"r6k/1P2pppp/pppp4/8/8/8/PPPPPPP1/2B3K1 w - -", 36},   // 15
    };
    for (const auto& c : cases) {
        Position played;
        ASSERT_EQ(played.SetPosition(c.fen), 0) << c.fen;
        Move m;
        ASSERT_EQ(played.StringStandardToMove("b8=B", &m), 0);
        MoveStruct record;
        record.move = m;
        played.MakeMove(record);
        ASSERT_EQ(played.wtype[1], BISHOP);
        ASSERT_GE(played.wtype[2], EMPTY);  // the new bishop lives in the pawn's slot
        // The same board set up from text gives both bishops the pair slots.
        Position setUp(Fen(played).c_str());
        ASSERT_LT(setUp.wtype[2], EMPTY);
        EXPECT_EQ(evaluation.EvaluatePos(1, &setUp) - evaluation.EvaluatePos(1, &played), c.pair) << c.fen;
    }
    // A full set of pawns: 0.
    const char* full = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const char* bishopGone = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq -";
    Position a(full), b(bishopGone);
    // The difference is the bishop's material and its term (-6 + 36 - 24); no pair term with 16 pawns,
    // and Black, now ahead, has too much piece material for the imbalance term.
    EXPECT_EQ(evaluation.EvaluatePos(1, &a) - evaluation.EvaluatePos(1, &b), 145 * 3 + 6);
}

// Opposite-coloured bishops alone: the total is quartered by an arithmetic shift (towards minus infinity).
TEST_F(EvaluationTest, OppositeBishopsQuarterTheTotal) {
    // Before the quartering this position totals -7; a quarter rounded down is -2 (not -1).
    Position pos;
    ASSERT_EQ(pos.SetPosition("4k3/3p4/3K4/1p6/8/b6P/4B2P/8 w - -"), 0);
    ASSERT_EQ(PartsBeforeQuarter(pos, 0, 0), -7);
    EXPECT_EQ(evaluation.EvaluatePos(1, &pos), -2);
    EXPECT_EQ(evaluation.EvaluatePos(-1, &pos), 2);
    // Its colour mirror totals +7 and becomes 1: the two differ by the rounding.
    Position mirror(Fen(pos, true).c_str());
    ASSERT_EQ(PartsBeforeQuarter(mirror, 0, 0), 7);
    EXPECT_EQ(evaluation.EvaluatePos(1, &mirror), 1);

    // Same-coloured bishops (e2 and b1 are both light): no quartering.
    Position same;
    ASSERT_EQ(same.SetPosition("4k3/3p4/3K4/1p6/8/7P/4B2P/1b6 w - -"), 0);
    EXPECT_EQ(evaluation.EvaluatePos(1, &same), PartsBeforeQuarter(same, 0, 0));
    // Knight against bishop with pawns: no quartering.
    Position knight;
    ASSERT_EQ(knight.SetPosition("4k3/3p4/3K4/1p6/8/n6P/4B2P/8 w - -"), 0);
    EXPECT_EQ(evaluation.EvaluatePos(1, &knight), PartsBeforeQuarter(knight, 0, 0));
}

// Pawns the lone enemy king cannot catch are worth 300 more, decided by the rule of the square.
TEST_F(EvaluationTest, UnstoppablePawns) {
    const struct { const char* fen; int bonus; const char* why; } cases[] = {
        {"8/P7/8/8/8/8/8/4K2k b - -", 300, "a7, king h1 far away, Black to move"},
        {"8/P7/8/8/8/8/8/4K2k w - -", 300, "a7, king far away, White to move"},
        {"8/P7/2k5/8/8/8/8/4K3 b - -", 0, "a7, king c6 steps into the square (b7)"},
        {"8/P7/2k5/8/8/8/8/4K3 w - -", 300, "a7, king c6 not in the square, White to move"},
        {"1k6/P7/8/8/8/8/8/4K3 b - -", 0, "a7, king b8 in the square"},
        {"8/P7/2k5/8/8/8/8/4K2n b - -", 0, "Black has a knight"},
        {"8/8/1p6/P7/8/8/8/k3K3 b - -", 0, "a5 with a Black pawn ahead on the next file"},
        {"8/P7/7p/8/8/8/8/k3K3 b - -", 300, "a far Black pawn does not stop it"},
        {"8/8/8/8/4P3/k7/8/4K3 b - -", 0, "e4, king a3 steps into the square"},
        {"8/8/8/8/4P3/8/8/k3K3 b - -", 300, "e4, square ranks 4 to 8: king a1 cannot reach it"},
        {"8/8/8/8/6P1/8/8/k3K3 b - -", 300, "g4: square d4-h8, a1 king steps to b1 b2 a2"},
        {"8/8/8/8/8/8/p7/4K2k w - -", -300, "Black a2 (square a1 b1 a2 b2), White king e1 too far"},
        {"4k3/8/8/8/8/8/p7/7K w - -", -300, "Black a2 against White king h1, White to move"},
        {"4k3/8/8/8/8/8/p7/2K5 w - -", 0, "Black a2 against White king c1, stepping to b1"},
        {"4k3/8/8/8/8/8/p7/2K5 b - -", -300, "Black a2 against White king c1, Black to move"},
        {"4k3/8/8/8/8/8/pp6/7K w - -", -600, "two Black pawns"},
    };
    for (const auto& c : cases) {
        Position pos;
        if (pos.SetPosition(c.fen) != 0) {
            ADD_FAILURE() << "set-up refused " << c.fen;
            continue;
        }
        evaluation.SetPhases(&pos);
        EXPECT_EQ(evaluation.UnstoppablePawns(), c.bonus) << c.why << ": " << c.fen;
    }
    // In the full score it comes on top of the passed-pawn term; the side to move changes nothing else.
    EXPECT_EQ(Eval("8/P7/2k5/8/8/8/8/4K3 w - -") - Eval("8/P7/2k5/8/8/8/8/4K3 b - -"), 300);
}

TEST_F(EvaluationTest, LazyMarginBoundaries) {
    Position pos;
    ASSERT_EQ(pos.SetPosition("4k3/8/8/8/8/8/8/R3K3 w - -"), 0);
    int score = 0;
    // Lazy score 145 x 5 = 725.
    EXPECT_TRUE(evaluation.TryLazyEval(1, &pos, -INFINITE_SCORE, 475, score));   // score - 250 == beta
    EXPECT_EQ(score, 725);
    EXPECT_FALSE(evaluation.TryLazyEval(1, &pos, -INFINITE_SCORE, 476, score));
    EXPECT_EQ(score, 725);
    EXPECT_TRUE(evaluation.TryLazyEval(1, &pos, 975, INFINITE_SCORE, score));    // score + 250 == alpha
    EXPECT_FALSE(evaluation.TryLazyEval(1, &pos, 974, INFINITE_SCORE, score));
    EXPECT_FALSE(evaluation.TryLazyEval(1, &pos, 500, 900, score));
    EXPECT_TRUE(evaluation.TryLazyEval(1, &pos, 0, 100, score));
    // With sign -1 the score is -725 and the window is the side to move's.
    EXPECT_TRUE(evaluation.TryLazyEval(-1, &pos, -475, INFINITE_SCORE, score));
    EXPECT_EQ(score, -725);
    EXPECT_FALSE(evaluation.TryLazyEval(-1, &pos, -476, INFINITE_SCORE, score));
    EXPECT_TRUE(evaluation.TryLazyEval(-1, &pos, -INFINITE_SCORE, -975, score));
    EXPECT_FALSE(evaluation.TryLazyEval(-1, &pos, -INFINITE_SCORE, -974, score));
    // Pawns: 115 each and the pawn-structure score.
    ASSERT_EQ(pos.SetPosition("k7/P7/8/8/8/8/8/7K w - -"), 0);
    evaluation.TryLazyEval(1, &pos, 0, 0, score);
    EXPECT_EQ(score, 115 + 252);
}

TEST_F(EvaluationTest, EvaluationListHasTwentyEightAcceptedPositions) {
    int n = 0;
    while (kEvalTestPositions[n][0] != '\0') {
        Position pos;
        EXPECT_EQ(pos.SetPosition(kEvalTestPositions[n]), 0) << kEvalTestPositions[n];
        ++n;
    }
    EXPECT_EQ(n, 28);
    EXPECT_STREQ(kEvalTestPositions[0], "r2k1b1r/2p2ppp/p3q3/2PpN3/Q2Pn3/4B3/PP3PPP/1R2R1K1 b - -");
    EXPECT_STREQ(kEvalTestPositions[27], "8/8/8/6k1/8/8/5KBP/8 b - -");
}

// After the lazy estimate, on either sign and when a position comes again, the full evaluation gives the
// score and the check code of an evaluation from scratch.
TEST_F(EvaluationTest, EvaluationAfterTheLazyEstimateGivesTheCheckCodeToo) {
    int compared = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (Position pos : RealGamePositions()) {
            const int sign = pass == 0 ? 1 : -1;
            const int full = evaluation.EvaluatePos(sign, &pos);
            const int check = evaluation.sideToMoveCheck;
            int lazy;
            evaluation.TryLazyEval(sign, &pos, 0, 1, lazy);
            ASSERT_EQ(evaluation.EvaluateAfterLazy(sign), full) << Fen(pos);
            ASSERT_EQ(evaluation.sideToMoveCheck, check) << Fen(pos);
            ++compared;
        }
    }
    EXPECT_GT(compared, 2000);
}

// Two positions with the same key whose set-up pieces differ (the original queen or bishop, or a promoted
// one on its square) evaluate differently, after the lazy estimate as from scratch, in either order.
TEST_F(EvaluationTest, PositionsOfOneKeyWithOtherSetUpPiecesEvaluateApart) {
    struct Case {
        const char* fen;
        int slot;  // the black set-up piece that becomes a promoted one on the same square
    };
    const Case cases[] = {
        {"rnb1kbnr/ppp2ppp/8/4p2q/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", SLOT_QUEEN},  // the early queen sortie
        {"rnbqkbnr/ppp2ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -", SLOT_BISHOP + 1},  // the bishop pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Position original;
        ASSERT_EQ(original.SetPosition(c.fen), 0);
        Position promoted = original;
        int free = SLOT_PAWN;
        while (promoted.btype[free] < EMPTY) ++free;
        const int type = promoted.btype[c.slot], sq = promoted.bsquare[c.slot];
        ASSERT_LT(type, EMPTY);
        promoted.btype[free] = type;
        promoted.bsquare[free] = sq;
        promoted.board[sq] = free;
        promoted.btype[c.slot] += EMPTY;
        ASSERT_EQ(promoted.code, original.code);
        const int a = evaluation.EvaluatePos(1, &original), b = evaluation.EvaluatePos(1, &promoted);
        ASSERT_NE(a, b);
        for (int round = 0; round < 2; ++round) {
            int lazy;
            evaluation.TryLazyEval(1, &original, 0, 1, lazy);
            EXPECT_EQ(evaluation.EvaluateAfterLazy(1), a);
            evaluation.TryLazyEval(1, &promoted, 0, 1, lazy);
            EXPECT_EQ(evaluation.EvaluateAfterLazy(1), b);
        }
    }
}

}  // namespace
}  // namespace evaltest
