// The transposition table: allocation, clearing, probing and the replacement rule.
#include "search/hashtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

HashTable* hashTable = nullptr;

HashTable::HashTable(int megabytes) {
    // A table that cannot be allocated leaves the object without storage: every probe misses and every
    // store is ignored, so the engine plays on (more weakly) instead of failing.
    if (megabytes > 0 && megabytes <= 65535) {
        count = static_cast<uint32_t>(megabytes) * 65536u;
        entries = static_cast<HashEntry*>(std::malloc(static_cast<size_t>(count) * sizeof(HashEntry)));
    }
    if (entries == nullptr) {
        count = 0;
        std::perror("Out of memory error");
        return;
    }
    std::printf("Hash entries = %d\n", static_cast<int>(count));
    ResetHash();
}

HashTable::~HashTable() { std::free(entries); }

void HashTable::ResetHash() {
    if (entries) std::memset(entries, 0, static_cast<size_t>(count) * sizeof(HashEntry));
}
