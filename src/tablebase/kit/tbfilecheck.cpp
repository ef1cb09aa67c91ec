#include "tablebase/kit/tbfilecheck.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

namespace {

// The layout of a table file's header, all numbers little-endian:
//   bytes  8-15  the block size (entries a block holds before compression), a power of two;
//   bytes 32-35  where the blocks begin, which is also the end of the block index;
//   bytes 40-    the block index: n + 1 offsets of 4 bytes, the start of each block and the end of the last.
constexpr long BLOCK_SIZE_AT = 8;
constexpr long DATA_START_AT = 32;
constexpr long INDEX_AT = 40;
constexpr uint64_t MIN_BLOCK = 1u << 8, MAX_BLOCK = 1u << 24;
constexpr uint32_t MAX_BLOCKS = 1u << 24;

uint64_t Little(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

bool ReadAt(std::FILE* f, long at, unsigned char* out, size_t n) {
    return std::fseek(f, at, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

}  // namespace

bool TbFileMatchesHeader(const char* path, char* why, size_t whySize) {
    struct stat st;
    if (stat(path, &st) != 0) {
        std::snprintf(why, whySize, "it cannot be read");
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        std::snprintf(why, whySize, "it cannot be read");
        return false;
    }
    unsigned char head[INDEX_AT + 4];
    bool whole = false;
    if (size < sizeof head || !ReadAt(f, 0, head, sizeof head)) {
        std::snprintf(why, whySize, "the file has %llu bytes, less than a header",
                      static_cast<unsigned long long>(size));
    } else {
        const uint64_t block = Little(head + BLOCK_SIZE_AT, 8);
        const uint64_t start = Little(head + DATA_START_AT, 4);
        const uint64_t first = Little(head + INDEX_AT, 4);
        if (block < MIN_BLOCK || block > MAX_BLOCK || (block & (block - 1)) != 0 || start < INDEX_AT + 8 ||
            (start - INDEX_AT) % 4 != 0 || (start - INDEX_AT) / 4 - 1 > MAX_BLOCKS || first != start) {
            std::snprintf(why, whySize, "its header is not one of a table");
        } else if (start > size) {
            std::snprintf(why, whySize, "its block index ends at byte %llu, the file has %llu bytes",
                          static_cast<unsigned long long>(start), static_cast<unsigned long long>(size));
        } else {
            // The offsets, read in slices: each block at least one byte, the last one ending the file.
            const uint64_t offsets = (start - INDEX_AT) / 4;
            uint64_t previous = start, last = start;
            bool rising = true, read = true;
            unsigned char slice[4096];
            for (uint64_t i = 1; i < offsets && rising && read;) {
                const uint64_t n = offsets - i < sizeof slice / 4 ? offsets - i : sizeof slice / 4;
                read = ReadAt(f, static_cast<long>(INDEX_AT + 4 * i), slice, static_cast<size_t>(4 * n));
                for (uint64_t k = 0; k < n && read && rising; ++k) {
                    last = Little(slice + 4 * k, 4);
                    rising = last > previous;
                    previous = last;
                }
                i += n;
            }
            if (!read) {
                std::snprintf(why, whySize, "its block index cannot be read");
            } else if (!rising) {
                std::snprintf(why, whySize, "its block index does not rise");
            } else if (last != size) {
                std::snprintf(why, whySize, "its blocks end at byte %llu, the file has %llu bytes",
                              static_cast<unsigned long long>(last), static_cast<unsigned long long>(size));
            } else {
                whole = true;
            }
        }
    }
    std::fclose(f);
    return whole;
}
