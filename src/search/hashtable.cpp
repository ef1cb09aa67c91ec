// The transposition table: allocation, clearing, probing and the replacement rule.
#include "search/hashtable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

HashTable* hashTable = nullptr;

HashTable::HashTable(int megabytes, bool report) {
    // A table that cannot be had at the size asked for is tried at half the size, down to the smallest
    // size the configuration allows. Only when none can be had is the object left without storage: every
    // probe misses and every store is ignored, so the engine plays on (more weakly) instead of failing.
    int size = megabytes;
    while (!Allocate(size) && size > MIN_MEGABYTES) size = size / 2 < MIN_MEGABYTES ? MIN_MEGABYTES : size / 2;
    if (entries == nullptr) {
        if (megabytes <= 0 || megabytes > 65535) errno = ENOMEM;
        count = 0;
        std::perror("Out of memory error");
        return;
    }
    if (report && size != megabytes) std::printf("Hash table of %d MB not available, %d MB used\n", megabytes, size);
    reciprocal = ~0ULL / count + 1;
    mask = (count & (count - 1)) == 0 ? count - 1 : 0;
    if (report) std::printf("Hash entries = %d\n", static_cast<int>(count));
    ResetHash();
}

bool HashTable::Allocate(int megabytes) {
    if (megabytes <= 0 || megabytes > 65535) return false;
    count = static_cast<uint32_t>(megabytes) * 65536u;
    // Aligned to 2 MB and marked for huge pages where the system offers them: a probe then rarely misses
    // the address translation as well as the cache.
    const size_t bytes = static_cast<size_t>(count) * sizeof(HashEntry);
    constexpr size_t kHuge = 2u << 20;
    entries = static_cast<HashEntry*>(std::aligned_alloc(kHuge, (bytes + kHuge - 1) / kHuge * kHuge));
#ifdef MADV_HUGEPAGE
    if (entries) madvise(entries, bytes, MADV_HUGEPAGE);
#endif
    return entries != nullptr;
}

HashTable::~HashTable() { std::free(entries); }

void HashTable::ResetHash() {
    if (entries) std::memset(entries, 0, static_cast<size_t>(count) * sizeof(HashEntry));
}

int HashTable::Permille(uint32_t age) const {
    if (entries == nullptr) return 0;
    const uint32_t sample = count < 1000 ? count : 1000;
    int used = 0;
    for (uint32_t i = 0; i < sample; ++i) {
        const uint32_t info = LoadWord(entries[i].info);
        if (info != 0 && (info & 0x3f8) == (age & 0x3f8)) ++used;
    }
    return sample ? static_cast<int>(used * 1000 / sample) : 0;
}
