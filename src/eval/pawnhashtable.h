// The pawn hash table: pawn-structure scores cached by pawn key, checked against the pawn squares and phases.
#pragma once
#include <cstdint>

struct PawnHashEntry {
    uint32_t pawnsLow;
    uint32_t pawnsHigh;
    uint8_t phase;
    int16_t score;
};

class PawnHashTable {
public:
    PawnHashEntry* entries = nullptr;
    uint32_t count = 0;

    explicit PawnHashTable(int megabytes);
    virtual ~PawnHashTable();
    void ResetPawnHash();
};

extern PawnHashTable* pawnHashTable;
