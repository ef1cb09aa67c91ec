// The transposition table: one slot per index, keyed by the position key, holding a score bound,
// the depth that proved it, the best or refuting move and the age.
#pragma once
#include <cstdint>

#include "board/types.h"

constexpr uint32_t HASH_LOWER = 1;
constexpr uint32_t HASH_UPPER = 2;
constexpr uint32_t HASH_EXACT = 3;

struct HashEntry {
    uint32_t keyLow;
    uint32_t keyHigh;
    uint32_t info;  // (move << 16) | (depth << 10) | (age & 0x3f8) | type
    int32_t score;
};

class HashTable {
public:
    HashEntry* entries = nullptr;
    uint32_t count = 0;

    explicit HashTable(int megabytes);
    virtual ~HashTable();
    void ResetHash();
    HashEntry* GetPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t age);
    void AddPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t depth, int score, Move move, uint32_t type,
                     uint32_t age);
};

extern HashTable* hashTable;
