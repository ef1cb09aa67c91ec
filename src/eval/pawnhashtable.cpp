#include "eval/pawnhashtable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

PawnHashTable* pawnHashTable = nullptr;

PawnHashTable::PawnHashTable(int megabytes, bool report) {
    const uint64_t wanted = megabytes > 0 ? static_cast<uint64_t>(megabytes) * 65536 : 0;
    if (wanted > 0) {
        // An entry count beyond 32 bits cannot be indexed: treat it as memory we cannot get.
        void* block = nullptr;
        if (wanted <= UINT32_MAX) {
            block = std::malloc(static_cast<size_t>(wanted) * sizeof(PawnHashEntry));
        }
        if (block == nullptr) {
            errno = ENOMEM;  // a failed request is always a lack of memory
            std::perror("Out of memory error");
        } else {
            entries = static_cast<PawnHashEntry*>(block);
            count = static_cast<uint32_t>(wanted);
            if ((count & (count - 1)) == 0) mask = count - 1;
        }
    }
    if (report) std::printf("Pawn Hash entries = %d\n", static_cast<int>(count));
    ResetPawnHash();
}

PawnHashTable::~PawnHashTable() { std::free(entries); }

void PawnHashTable::ResetPawnHash() {
    if (entries != nullptr) std::memset(static_cast<void*>(entries), 0, static_cast<size_t>(count) * sizeof(PawnHashEntry));
}
