// The keys of the positions since the last irreversible move, for repetition draws in the game and the search.
#pragma once
#include <cstdint>

class RepList {
public:
    static constexpr int CAPACITY = 256;
    uint64_t keys[CAPACITY];
    uint16_t flags[CAPACITY];  // non-zero: reached by an irreversible move (or starts the list)
    int count = 0;             // entries in use; beyond CAPACITY the newest entries are counted but not kept

    RepList() {}
    virtual ~RepList() {}
    void Add(uint64_t key, uint16_t flag) {
        if (count < CAPACITY) {
            keys[count] = key;
            flags[count] = flag;
        }
        ++count;
    }
    void RemoveLast() { --count; }
    void TryRemoveLast() {
        if (count > 0) --count;
    }
    void Reset(uint64_t key) {
        count = 0;
        Add(key, 1);
    }
    int Repetition(uint64_t key) const;
    int CheckDouble(uint64_t key) const;
};
