// Probe results kept in the cache memory the engine hands to the kit: a direct-mapped table of
// (table, side, index) -> value, so that positions the search meets again need no library call.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tablebase/kit/tbindex.h"

class TbResultCache {
public:
    struct Slot {
        uint64_t key;   // 0 = empty
        int32_t value;  // the long-scale value
        int32_t unused;
    };
    Slot* slots = nullptr;
    uint64_t mask = 0;  // slot count - 1 (a power of two), when slots is set

    virtual ~TbResultCache() {}

    // Takes memory of the given size for the slots (the largest power of two that fits); less than one
    // slot leaves the cache off. The memory stays the caller's; it is cleared unless it is zeroed already.
    void Attach(void* memory, size_t bytes, bool zeroed = false);
    void Detach();
    bool Find(int table, int side, INDEX index, int& value) const;
    void Store(int table, int side, INDEX index, int value);

private:
    static uint64_t Key(int table, int side, INDEX index) {
        return (index << 10 | static_cast<uint64_t>(table) << 1 | static_cast<uint64_t>(side)) + 1;
    }
};
