// The pawn hash table: pawn-structure scores cached by pawn key, checked against the pawn squares and phases.
#pragma once
#include <cstdint>

#include "board/types.h"

struct PawnHashEntry {
    uint32_t pawnsLow;    // all pawns of both colours, squares 0..31
    uint32_t pawnsHigh;   // the same, squares 32..63
    uint8_t phase;        // whitePhase | (blackPhase << 4) when the score was computed
    int16_t score;        // pawn-structure score, White's point of view
    // The White pawns, squares 0..31 and 32..63. The pawn key and the pawn set do not tell the colours
    // apart, so two structures with the colours exchanged would otherwise share one slot's score.
    uint32_t whiteLow;
    uint32_t whiteHigh;
};

class PawnHashTable {
public:
    PawnHashEntry* entries = nullptr;
    uint32_t count = 0;  // 0 when the table could not be allocated: the evaluation then works uncached
    uint32_t mask = 0;   // count - 1 when count is a power of two (the index is then a mask), else 0

    // Allocates and clears the table; report: print the entry count (a failure is reported in any case).
    explicit PawnHashTable(int megabytes, bool report = true);
    virtual ~PawnHashTable();
    PawnHashTable(const PawnHashTable&) = delete;
    PawnHashTable& operator=(const PawnHashTable&) = delete;

    void ResetPawnHash();
    // The slot of a pawn key: the key modulo the entry count. Only for a table with entries.
    PawnHashEntry* Slot(uint32_t pawncode) const { return entries + (mask ? (pawncode & mask) : (pawncode % count)); }
};

extern PawnHashTable* pawnHashTable;
