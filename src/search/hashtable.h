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

// Fields of a stored entry.
inline uint32_t EntryType(const HashEntry* e) { return e->info & 7; }
inline int EntryDepth(const HashEntry* e) { return static_cast<int>((e->info >> 10) & 63); }
inline Move EntryMove(const HashEntry* e) { return static_cast<Move>(e->info >> 16); }

class HashTable {
public:
    HashEntry* entries = nullptr;  // null when the storage could not be allocated
    uint32_t count = 0;
    uint64_t reciprocal = 0;       // 2^64 / count rounded up: keyLow % count without a division

    // The smallest table tried when the size asked for cannot be had.
    static constexpr int MIN_MEGABYTES = 4;

    // Allocates and clears the table; a size that cannot be had is halved down to MIN_MEGABYTES, and the
    // size used is then printed before the entry count.
    // report: print the entry count and a smaller size taken (a table made at start-up); a failure is
    // reported in any case.
    explicit HashTable(int megabytes, bool report = true);
    virtual ~HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    void ResetHash();
    // Per mille of the table filled by entries of this age (a sample of the first thousand slots).
    int Permille(uint32_t age) const;
    HashEntry* GetPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t age);
    void AddPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t depth, int score, Move move, uint32_t type,
                     uint32_t age);
    // The slot of a key: keyLow mod count (computed by multiplication, exact for every 32-bit key), or the
    // mask for the 64 MB table.
    uint32_t Index(uint32_t keyLow) const {
        if (count == 4194304u) return keyLow & 0x3fffffu;
        const uint64_t fraction = reciprocal * keyLow;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * count) >> 64);
    }
    // Starts loading the slot of a position that is about to be probed.
    void Prefetch(uint64_t code) const {
        if (entries) __builtin_prefetch(&entries[Index(static_cast<uint32_t>(code))]);
    }

private:
    bool Allocate(int megabytes);
};

inline HashEntry* HashTable::GetPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t age) {
    if (entries == nullptr) return nullptr;
    HashEntry* e = &entries[Index(keyLow)];
    if (e->info != 0 && e->keyLow == keyLow && e->keyHigh == keyHigh && (e->info & 0x3f8) == (age & 0x3f8)) return e;
    return nullptr;
}

inline void HashTable::AddPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t depth, int score, Move move,
                                   uint32_t type, uint32_t age) {
    if (entries == nullptr) return;
    HashEntry* e = &entries[Index(keyLow)];
    if (e->info == 0 || e->keyLow != keyLow || e->keyHigh != keyHigh) {
        e->keyLow = keyLow;
        e->keyHigh = keyHigh;
    } else if (depth < ((e->info >> 10) & 63)) {
        return;
    }
    e->info = (static_cast<uint32_t>(move) << 16) | (depth << 10) | (age & 0x3f8) | (type & 0xff);
    e->score = score;
}

extern HashTable* hashTable;
