// Pawn structure: the value of every pawn, and its cache in the pawn hash table.
#include "eval/evaltables.h"
#include "eval/evaluation.h"

using namespace evaltables;

namespace {

// Value of one pawn of colour C on p; own / enemy are the pawn sets, opp the opponent's phase.
template <int C>
inline int PawnValue(int p, Bitboard own, Bitboard enemy, int opp) {
    const int r = C == WHITE ? (p >> 3) : 7 - (p >> 3);
    const int isolated = (own & MASKS.adjacentFiles[p]) == 0;
    const int doubled = (own & MASKS.ahead[C][p]) != 0;
    const int open = (enemy & MASKS.ahead[C][p]) == 0;
    int v = PAWN_STRUCTURE[open][2 * isolated + doubled][opp];
    if (r <= 4 && open && (own & MASKS.support[C][p]) == 0 && (enemy & MASKS.backwardThreat[C][p]) != 0)
        v += BACKWARD_PAWN[opp];
    if ((enemy & MASKS.passed[C][p]) == 0) v += PASSED_SCALE[opp] * PASSED_BONUS[C][p];
    if (own & MASKS.beside[p]) v += PAWN_DUO[r];
    // A pawn never stands on its last rank, so the square ahead is on the board.
    if (enemy & (1ULL << (C == WHITE ? p + 8 : p - 8))) v += PAWN_BLOCKED[r];
    v += PAWN_CENTRE[C][p] * opp;
    return v;
}

}  // namespace

int Evaluation::PawnStructure() const {
    const Position* pos = position;
    const Bitboard wp = pos->wpieces[PAWN], bp = pos->bpieces[PAWN];
    // Kept in 16 bits: the running value wraps after every addition.
    int16_t score = 0;
    for (int k = SLOT_PAWN; k < SLOTS; ++k) {
        if (pos->wtype[k] == PAWN) score = static_cast<int16_t>(score + PawnValue<WHITE>(pos->wsquare[k], wp, bp, blackPhase));
        if (pos->btype[k] == PAWN) score = static_cast<int16_t>(score - PawnValue<BLACK>(pos->bsquare[k], bp, wp, whitePhase));
    }
    return score;
}

int Evaluation::ProbePawns() {
    const Position* pos = position;
    const Bitboard white = pos->wpieces[PAWN];
    const Bitboard all = white | pos->bpieces[PAWN];
    if (all == 0) {
        pawnEntry = nullptr;
        return 0;
    }
    const uint32_t low = static_cast<uint32_t>(all), high = static_cast<uint32_t>(all >> 32);
    const uint32_t wlow = static_cast<uint32_t>(white), whigh = static_cast<uint32_t>(white >> 32);
    const uint8_t phase = static_cast<uint8_t>(whitePhase | (blackPhase << 4));
    const PawnHashTable* table = *pawnTable;
    PawnHashEntry* e = &ownEntry;
    if (table != nullptr && table->count != 0) {
        e = table->Slot(pos->pawncode);
        if (e->pawnsLow == low && e->pawnsHigh == high && e->phase == phase && e->whiteLow == wlow &&
            e->whiteHigh == whigh) {
            pawnEntry = e;
            return e->score;
        }
    }
    const int score = PawnStructure();
    e->pawnsLow = low;
    e->pawnsHigh = high;
    e->phase = phase;
    e->score = static_cast<int16_t>(score);
    e->whiteLow = wlow;
    e->whiteHigh = whigh;
    pawnEntry = e;
    return score;
}
