// The transposition table: one slot per index (a pair of neighbouring slots while helper threads search),
// keyed by the position key, holding a score bound, the depth that proved it, the best or refuting move and
// the age. The search threads share it without a lock: each word is read and written whole, and a slot
// written by two threads at once fails its key check.
#pragma once
#include <cstdint>

#include "board/types.h"

constexpr uint32_t HASH_LOWER = 1;
constexpr uint32_t HASH_UPPER = 2;
constexpr uint32_t HASH_EXACT = 3;

struct HashEntry {
    uint32_t keyLow;
    uint32_t keyCheck;  // the key's high half xor info xor score: a slot mixed from two writes fails the key
    uint32_t info;      // (move << 16) | (depth << 10) | (age & 0x3f8) | type
    int32_t score;
};

// One word of a slot, read and written whole (other search threads may write the slot meanwhile).
template <typename T>
inline T LoadWord(const T& word) {
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}
template <typename T>
inline void StoreWord(T& word, T value) {
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}

// Fields of a stored entry; the info word holds the move, the depth and the type together.
inline uint32_t EntryType(const HashEntry* e) { return LoadWord(e->info) & 7; }
inline int EntryDepth(const HashEntry* e) { return static_cast<int>((LoadWord(e->info) >> 10) & 63); }
inline Move EntryMove(const HashEntry* e) { return static_cast<Move>(LoadWord(e->info) >> 16); }
inline int EntryScore(const HashEntry* e) { return LoadWord(e->score); }

class HashTable {
public:
    HashEntry* entries = nullptr;  // null when the storage could not be allocated
    uint32_t count = 0;
    uint64_t reciprocal = 0;       // 2^64 / count rounded up: keyLow % count without a division
    uint32_t mask = 0;             // count - 1 when count is a power of two (the remainder is then a mask), else 0
    // Set while helper threads search with the searching thread: a position may then also sit in the
    // neighbouring slots of its bucket, and a store replaces the shallowest or an older entry of the bucket,
    // so the helpers' many shallow stores do not evict the deep entries. One thread uses one slot as always.
    bool sharedSearch = false;
    // The slots a position may take while helpers search: index ^ 0..SHARED_BUCKET-1, in one cache line.
    static constexpr uint32_t SHARED_BUCKET = 2;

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
    // The slot of the position when it holds the position at this age, else null. The slot stays live (a
    // later store may change it); found gets the words as they were checked.
    HashEntry* GetPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t age, HashEntry& found);
    HashEntry* GetPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t age) {
        HashEntry found;
        return GetPosition(keyLow, keyHigh, age, found);
    }
    void AddPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t depth, int score, Move move, uint32_t type,
                     uint32_t age);
    // The slot of a key: keyLow mod count (computed by multiplication, exact for every 32-bit key), or the
    // mask for a table of a power of two entries.
    uint32_t Index(uint32_t keyLow) const {
        if (mask) return keyLow & mask;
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

// Reads a slot's words and tells whether they hold the position at this age.
inline bool ReadSlot(const HashEntry* e, uint32_t keyLow, uint32_t keyHigh, uint32_t age, HashEntry& found) {
    found.info = LoadWord(e->info);
    found.score = LoadWord(e->score);
    found.keyLow = LoadWord(e->keyLow);
    found.keyCheck = LoadWord(e->keyCheck);
    return found.info != 0 && found.keyLow == keyLow &&
           (found.keyCheck ^ found.info ^ static_cast<uint32_t>(found.score)) == keyHigh &&
           (found.info & 0x3f8) == (age & 0x3f8);
}

inline HashEntry* HashTable::GetPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t age, HashEntry& found) {
    if (entries == nullptr) return nullptr;
    const uint32_t i = Index(keyLow);
    HashEntry* e = &entries[i];
    if (ReadSlot(e, keyLow, keyHigh, age, found)) return e;
    if (LoadWord(sharedSearch)) {
        for (uint32_t k = 1; k < SHARED_BUCKET; ++k) {
            e = &entries[i ^ k];
            if (ReadSlot(e, keyLow, keyHigh, age, found)) return e;
        }
    }
    return nullptr;
}

inline void HashTable::AddPosition(uint32_t keyLow, uint32_t keyHigh, uint32_t depth, int score, Move move,
                                   uint32_t type, uint32_t age) {
    if (entries == nullptr) return;
    const uint32_t i = Index(keyLow);
    HashEntry* e = &entries[i];
    const uint32_t oldInfo = LoadWord(e->info);
    const uint32_t oldHigh = LoadWord(e->keyCheck) ^ oldInfo ^ static_cast<uint32_t>(LoadWord(e->score));
    if (oldInfo != 0 && LoadWord(e->keyLow) == keyLow && oldHigh == keyHigh) {
        // A deeper entry of the position stays; while helpers search, not when it is of an older age (which
        // no probe finds).
        if (depth < ((oldInfo >> 10) & 63) && ((oldInfo & 0x3f8) == (age & 0x3f8) || !LoadWord(sharedSearch))) return;
    } else if (LoadWord(sharedSearch) && oldInfo != 0 && (oldInfo & 0x3f8) == (age & 0x3f8)) {
        // The bucket: the position's own entry in any slot is updated, else an empty or older slot is
        // taken, else the shallowest entry gives way.
        HashEntry* victim = e;
        int victimDepth = static_cast<int>((oldInfo >> 10) & 63);
        for (uint32_t k = 1; k < SHARED_BUCKET; ++k) {
            HashEntry* other = &entries[i ^ k];
            const uint32_t otherInfo = LoadWord(other->info);
            const uint32_t otherHigh =
                LoadWord(other->keyCheck) ^ otherInfo ^ static_cast<uint32_t>(LoadWord(other->score));
            const bool sameAge = (otherInfo & 0x3f8) == (age & 0x3f8);
            if (otherInfo != 0 && LoadWord(other->keyLow) == keyLow && otherHigh == keyHigh) {
                if (depth < ((otherInfo >> 10) & 63) && sameAge) return;
                victim = other;
                break;
            }
            const int otherDepth = otherInfo == 0 || !sameAge ? -1 : static_cast<int>((otherInfo >> 10) & 63);
            if (otherDepth < victimDepth) {
                victim = other;
                victimDepth = otherDepth;
            }
        }
        e = victim;
    }
    const uint32_t info = (static_cast<uint32_t>(move) << 16) | (depth << 10) | (age & 0x3f8) | (type & 0xff);
    StoreWord(e->keyLow, keyLow);
    StoreWord(e->keyCheck, keyHigh ^ info ^ static_cast<uint32_t>(score));
    StoreWord(e->info, info);
    StoreWord(e->score, static_cast<int32_t>(score));
}

extern HashTable* hashTable;

// Mate scores count plies from the root; the table keeps them counted from the stored position, so that an
// entry gives the true distance wherever the position is met again (another ply, another search).
inline int ScoreToTable(int score, int ply) {
    return score > MATE_BOUND ? score + ply : score < -MATE_BOUND ? score - ply : score;
}
inline int ScoreFromTable(int score, int ply) {
    return score > MATE_BOUND ? score - ply : score < -MATE_BOUND ? score + ply : score;
}
