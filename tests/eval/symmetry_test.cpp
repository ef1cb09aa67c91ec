// Colour symmetry: the colour-mirrored position (ranks flipped, colours and side to move exchanged,
// castling rights and en passant mirrored) evaluates to exactly the negated score, with and without
// the pawn hash table, over the positions of real games and of random legal walks.
#include <gtest/gtest.h>

#include <cstdio>

#include "eval/evaltestpositions.h"
#include "eval_util.h"

namespace evaltest {
namespace {

// The quartering of opposite-coloured bishop endings is an arithmetic shift, which rounds towards
// minus infinity: there the two scores may miss each other by one, the mirror lying lower.
bool OppositeBishops(const Position& p) {
    if (p.wmaterial != 3 || p.bmaterial != 3) return false;
    const Bitboard wb = p.wpieces[BISHOP], bb = p.bpieces[BISHOP];
    return ((wb & lightsquares) && (bb & darksquares)) || ((wb & darksquares) && (bb & lightsquares));
}

// The early-sortie rule reads the queen in the queen's piece-list slot, and set-up fills that slot with
// the first queen in reading order, which the mirror reverses. With two queens of a side that can still
// castle, the two set-ups may look at different queens; such pairs are left out (and counted).
bool SortieSlotsDisagree(const Position& a, const Position& b) {
    auto sortie = [](const Position& p, int colour) {
        const int* types = p.types(colour);
        if (types[7] >= EMPTY) return false;
        const int rank = RankOf(p.squares(colour)[7]);
        return colour == WHITE ? rank >= 2 : rank <= 5;
    };
    return ((a.castle & 3) && sortie(a, WHITE) != sortie(b, BLACK)) ||
           ((a.castle & 12) && sortie(a, BLACK) != sortie(b, WHITE));
}

struct Counts {
    int checked = 0;
    int skipped = 0;
    int roundedPairs = 0;
};

class SymmetryTest : public EvalTest {
protected:
    // Checks the mirror relation for one position given as FEN; both positions are set up from text
    // so that their piece slots follow the same reading rules.
    void CheckFen(const std::string& fen, PawnHashTable& table, Counts& counts) {
        Position a;
        ASSERT_EQ(a.SetPosition(fen.c_str()), 0) << fen;
        const std::string mirrored = Fen(a, true);
        ASSERT_EQ(Fen(Position(mirrored.c_str()), true), fen) << "mirror of the mirror";
        Position b;
        ASSERT_EQ(b.SetPosition(mirrored.c_str()), 0) << mirrored;
        if (SortieSlotsDisagree(a, b)) {
            ++counts.skipped;
            return;
        }
        pawnHashTable = &table;
        const int ea = evaluation.EvaluatePos(1, &a);
        const int eb = evaluation.EvaluatePos(1, &b);
        const int na = evaluation.EvaluatePos(-1, &a);
        int la = 0, lb = 0;
        evaluation.TryLazyEval(1, &a, -INFINITE_SCORE, INFINITE_SCORE, la);
        evaluation.TryLazyEval(1, &b, -INFINITE_SCORE, INFINITE_SCORE, lb);
        pawnHashTable = nullptr;
        const int ea0 = evaluation.EvaluatePos(1, &a);
        const int eb0 = evaluation.EvaluatePos(1, &b);

        EXPECT_EQ(ea, ea0) << "pawn hash changed the score of " << fen;
        EXPECT_EQ(eb, eb0) << "pawn hash changed the score of " << mirrored;
        EXPECT_EQ(na, -ea) << fen;
        EXPECT_EQ(la, -lb) << fen;
        if (OppositeBishops(a)) {
            EXPECT_TRUE(ea + eb == 0 || ea + eb == -1) << fen << " " << ea << " / " << eb;
            if (ea + eb != 0) ++counts.roundedPairs;
        } else {
            EXPECT_EQ(ea, -eb) << fen << "\nmirror " << mirrored;
        }
        ++counts.checked;
    }
};

TEST_F(SymmetryTest, RealGamePositionsNegateUnderColourMirror) {
    int failed = -1;
    const auto positions = GamePositions(std::string(KELVANE_DATA_DIR) + "/games/xboard-matches-clean.pgn", &failed);
    EXPECT_EQ(failed, 0) << "moves of the real games that could not be replayed";
    ASSERT_GT(positions.size(), 3000u);
    PawnHashTable table(1);
    Counts counts;
    for (const Position& p : positions) {
        CheckFen(Fen(p), table, counts);
        if (HasFailure()) break;
    }
    EXPECT_GT(counts.checked, 3000);
    std::printf("real games: %d positions checked, %d left out (queen slot), %d rounded opposite-bishop pairs\n",
                counts.checked, counts.skipped, counts.roundedPairs);
}

TEST_F(SymmetryTest, RandomWalkPositionsNegateUnderColourMirror) {
    PawnHashTable table(1);
    Counts counts;
    for (const std::string& fen : RandomWalkPositions(40, 160, 20261222)) {
        CheckFen(fen, table, counts);
        if (HasFailure()) break;
    }
    EXPECT_GT(counts.checked, 3000);
    std::printf("random walks: %d positions checked, %d left out (queen slot), %d rounded opposite-bishop pairs\n",
                counts.checked, counts.skipped, counts.roundedPairs);
    // Random walks reach opposite-bishop endings only now and then; no count is asserted for them.
}

TEST_F(SymmetryTest, EvaluationListNegatesUnderColourMirror) {
    PawnHashTable table(1);
    Counts counts;
    for (int i = 0; kEvalTestPositions[i][0] != '\0'; ++i) CheckFen(kEvalTestPositions[i], table, counts);
    EXPECT_EQ(counts.checked, 28);
}

// Positions reached by play carry their slot history; the same board set up from text must score the
// same unless a promoted bishop or queen sits in an extra slot (bishop pair and queen sortie read slots).
TEST_F(SymmetryTest, PlayedPositionsScoreAsTheirSetUpText) {
    PawnHashTable table(1);
    pawnHashTable = &table;
    int compared = 0;
    for (const Position& played : RealGamePositions()) {
        bool promoted = false;
        for (int k = 8; k < 16; ++k)
            if (played.wtype[k] == BISHOP || played.wtype[k] == QUEEN || played.btype[k] == BISHOP ||
                played.btype[k] == QUEEN)
                promoted = true;
        if (promoted) continue;
        Position p = played;
        Position q(Fen(played).c_str());
        ASSERT_EQ(evaluation.EvaluatePos(1, &p), evaluation.EvaluatePos(1, &q)) << Fen(played);
        ++compared;
    }
    EXPECT_GT(compared, 3000);
}

// Opposite-coloured bishop endings whose total before the quartering is not a multiple of four: the
// mirrored pair misses negation by exactly one (totals -7, -6 and 7 before the quartering).
TEST_F(SymmetryTest, OppositeBishopQuarterRoundsDownForBothColours) {
    PawnHashTable table(1);
    Counts counts;
    const char* fens[] = {
        "4k3/3p4/3K4/1p6/8/b6P/4B2P/8 w - -",
        "2k5/3p4/8/4KB2/5P1p/P7/8/2b5 w - -",
        "8/5pb1/3K4/5P2/8/6k1/2B5/8 w - -",
    };
    for (const char* fen : fens) CheckFen(fen, table, counts);
    EXPECT_EQ(counts.checked, 3);
    EXPECT_EQ(counts.roundedPairs, 3);
}

}  // namespace
}  // namespace evaltest
