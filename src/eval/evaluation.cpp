// The evaluation driver: material, pawn structure, piece and king terms, bishop pair, imbalance,
// the endgame rules, and the lazy estimate the quiescence search tries first.
#include "eval/evaluation.h"

#include <cassert>

#include "eval/evaltables.h"

using namespace evaltables;

Evaluation evaluation;

namespace {

constexpr int LAZY_MARGIN = 250;
constexpr int UNSTOPPABLE_PAWN = 300;

inline int Phase(int material) { return material >= 32 ? 3 : material >> 3; }

}  // namespace

void Evaluation::SetPhases(Position* pos) {
    position = pos;
    whitePhase = Phase(pos->wmaterial);
    blackPhase = Phase(pos->bmaterial);
    pawnPhase = (pos->wpmaterial + pos->bpmaterial) >> 2;
}

int Evaluation::UnstoppablePawns() const {
    const Position* pos = position;
    int total = 0;
    // Black pawns against a White king without pieces.
    if (pos->wmaterial == 0 && pos->bpmaterial > 0) {
        const int wk = pos->wsquare[SLOT_KING];
        // With White to move the king gets one step first.
        const Bitboard king = pos->side == WHITE ? kingattacks[wk] : (1ULL << wk);
        for (int k = SLOT_PAWN; k < SLOTS; ++k) {
            if (pos->btype[k] != PAWN) continue;
            const int p = pos->bsquare[k];
            if ((pos->wpieces[PAWN] & MASKS.passed[BLACK][p]) == 0 && (king & bpawnsquare[p]) == 0)
                total -= UNSTOPPABLE_PAWN;
        }
    }
    if (pos->bmaterial == 0 && pos->wpmaterial > 0) {
        const int bk = pos->bsquare[SLOT_KING];
        const Bitboard king = pos->side == BLACK ? kingattacks[bk] : (1ULL << bk);
        for (int k = SLOT_PAWN; k < SLOTS; ++k) {
            if (pos->wtype[k] != PAWN) continue;
            const int p = pos->wsquare[k];
            if ((pos->bpieces[PAWN] & MASKS.passed[WHITE][p]) == 0 && (king & wpawnsquare[p]) == 0)
                total += UNSTOPPABLE_PAWN;
        }
    }
    return total;
}

int Evaluation::EvaluatePos(int sign, Position* pos) {
    SetPhases(pos);
    return Evaluate(sign, ProbePawns());
}

int Evaluation::EvaluateAfterLazy(int sign) { return Evaluate(sign, lazyPawns); }

int Evaluation::Evaluate(int sign, int pawnScore) {
    Position* pos = position;
    sideToMoveCheck = -1;
    const int wm = pos->wmaterial, bm = pos->bmaterial;
    const int wp = pos->wpmaterial, bp = pos->bpmaterial;

    int total = 100 * ((wm + wp) - (bm + bp)) + pawnScore;

    // Endings without pawns that are drawn whatever the pieces: only the kings' placement counts.
    if (wp + bp == 0 && ((wm <= 3 && bm <= 3) || (wm == 5 && bm == 5)))
        return sign * (KING_END[pos->wsquare[SLOT_KING]] - KING_END[63 - pos->bsquare[SLOT_KING]]);

    total += WhiteKingProtection();
    total -= BlackKingProtection();
    // Only the side to move can stand in check: a position never has the other king attacked.
    assert(pos->InCheck(pos->side ^ 1) == CHECK_NONE);
    sideToMoveCheck = pos->InCheck(pos->side);
    if (sideToMoveCheck) total += pos->side == WHITE ? -24 : 24;
    total += PieceTerms();

    // Bishop pair: the two bishops of the initial set-up (a promoted bishop never counts).
    if (pos->wtype[SLOT_BISHOP] < EMPTY && pos->wtype[SLOT_BISHOP + 1] < EMPTY) total += BISHOP_PAIR[pawnPhase];
    if (pos->btype[SLOT_BISHOP] < EMPTY && pos->btype[SLOT_BISHOP + 1] < EMPTY) total -= BISHOP_PAIR[pawnPhase];

    total += 45 * (wm - bm) + 15 * (wp - bp);

    // Imbalance: the side ahead in units gains as the other side's pieces go, but not with few pawns.
    if (wm + wp > bm + bp) {
        if (bm <= 16) total += 64 - 4 * bm;
        total += FEW_PAWNS[wp];
    } else if (wm + wp < bm + bp) {
        if (wm <= 16) total -= 64 - 4 * wm;
        total -= FEW_PAWNS[bp];
    }

    // Bishops of opposite colours, nothing else: a quarter, rounded towards minus infinity.
    if (wm == 3 && bm == 3) {
        const Bitboard wb = pos->wpieces[BISHOP], bb = pos->bpieces[BISHOP];
        if (((wb & LIGHT) && (bb & DARK)) || ((wb & DARK) && (bb & LIGHT))) total >>= 2;
    }

    total += UnstoppablePawns();
    return sign * total;
}

bool Evaluation::TryLazyEval(int sign, Position* pos, int alpha, int beta, int& score) {
    SetPhases(pos);
    const int pawns = ProbePawns();
    lazyPawns = pawns;
    score = sign * (145 * (pos->wmaterial - pos->bmaterial) + 115 * (pos->wpmaterial - pos->bpmaterial) + pawns);
    return !(score - LAZY_MARGIN < beta && score + LAZY_MARGIN > alpha);
}
