/*
 * Keeps probe results in a direct-mapped hash table laid over the caller's memory: a key has one
 * possible slot, and a newer result overwrites whatever is there.
 */
#include "tablebase/kit/tbresultcache.h"

#include <cstring>

void TbResultCache::Attach(void* memory, size_t bytes, bool zeroed) {
    Detach();
    const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t aligned = (address + alignof(Slot) - 1) & ~static_cast<uintptr_t>(alignof(Slot) - 1);
    // Without room for one aligned slot the cache stays detached: Find then misses and Store does
    // nothing.
    if (memory == nullptr || bytes < sizeof(Slot) + (aligned - address)) return;
    // A power of two lets mask pick the slot: room for 100 slots gives count 64, mask 63.
    uint64_t count = 1;
    while (count * 2 * sizeof(Slot) <= bytes - (aligned - address)) count *= 2;
    slots = reinterpret_cast<Slot*>(aligned);
    if (!zeroed) std::memset(static_cast<void*>(slots), 0, count * sizeof(Slot));
    mask = count - 1;
}

void TbResultCache::Detach() {
    slots = nullptr;
    mask = 0;
}

bool TbResultCache::Find(int table, int side, INDEX index, int& value) const {
    if (slots == nullptr) return false;
    const uint64_t key = Key(table, side, index);
    // The shift drops the product's poorly mixed low bits; Store must compute the same slot.
    const Slot& s = slots[(key * 0x9E3779B97F4A7C15ull >> 20) & mask];
    if (s.key != key) return false;
    value = s.value;
    return true;
}

void TbResultCache::Store(int table, int side, INDEX index, int value) {
    if (slots == nullptr) return;
    const uint64_t key = Key(table, side, index);
    Slot& s = slots[(key * 0x9E3779B97F4A7C15ull >> 20) & mask];
    s.key = key;
    s.value = value;
}
