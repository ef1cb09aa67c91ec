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

// PawnValue of one pawn of colour C on p for each phase 0..3 of the opponent, added to sums[phase] (16 bits).
template <int C>
inline void AddPawnValues(int p, Bitboard own, Bitboard enemy, int16_t* sums) {
    const int r = C == WHITE ? (p >> 3) : 7 - (p >> 3);
    const int isolated = (own & MASKS.adjacentFiles[p]) == 0;
    const int doubled = (own & MASKS.ahead[C][p]) != 0;
    const int open = (enemy & MASKS.ahead[C][p]) == 0;
    const bool backward = r <= 4 && open && (own & MASKS.support[C][p]) == 0 && (enemy & MASKS.backwardThreat[C][p]) != 0;
    const bool passed = (enemy & MASKS.passed[C][p]) == 0;
    int fixed = 0;
    if (own & MASKS.beside[p]) fixed += PAWN_DUO[r];
    if (enemy & (1ULL << (C == WHITE ? p + 8 : p - 8))) fixed += PAWN_BLOCKED[r];
    for (int opp = 0; opp < 4; ++opp) {
        int v = PAWN_STRUCTURE[open][2 * isolated + doubled][opp] + fixed + PAWN_CENTRE[C][p] * opp;
        if (backward) v += BACKWARD_PAWN[opp];
        if (passed) v += PASSED_SCALE[opp] * PASSED_BONUS[C][p];
        sums[opp] = static_cast<int16_t>(sums[opp] + v);
    }
}

}  // namespace

int Evaluation::PawnStructureByParts() {
    const Position* pos = position;
    const Bitboard wp = pos->wpieces[PAWN], bp = pos->bpieces[PAWN];
    const Bitboard all = wp | bp;
    PawnParts& parts = pawnParts[pos->pawncode % PAWN_PARTS];
    if (parts.pawns != all || parts.white != wp) {
        parts = PawnParts{};
        for (int k = SLOT_PAWN; k < SLOTS; ++k) {
            if (pos->wtype[k] == PAWN) AddPawnValues<WHITE>(pos->wsquare[k], wp, bp, parts.whiteValue);
            if (pos->btype[k] == PAWN) AddPawnValues<BLACK>(pos->bsquare[k], bp, wp, parts.blackValue);
        }
        parts.pawns = all;
        parts.white = wp;
    }
    // Sums modulo 2^16, like PawnStructure's running value.
    return static_cast<int16_t>(parts.whiteValue[blackPhase] - parts.blackValue[whitePhase]);
}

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
    const int score = PawnStructureByParts();
    e->pawnsLow = low;
    e->pawnsHigh = high;
    e->phase = phase;
    e->score = static_cast<int16_t>(score);
    e->whiteLow = wlow;
    e->whiteHigh = whigh;
    pawnEntry = e;
    return score;
}
