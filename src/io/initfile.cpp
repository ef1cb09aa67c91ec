// The configuration file: one key and one value per line.
#include <cstdio>
#include <cstring>

#include "io/inout.h"
#include "io/textscan.h"

int InOut::ParseInitFile(const char* fileName) {
    FILE* file = std::fopen(fileName, "r");
    if (!file) {
        std::printf("No configuration file!\n");
        return -1;
    }
    char line[4096];
    char key[4096];
    char value[4096];
    while (std::fgets(line, sizeof line, file)) {
        const char* p = line;
        if (!TextScan::Word(p, key, sizeof key) || !TextScan::Word(p, value, sizeof value)) continue;
        if (key[0] == '#') continue;
        const char* v = value;
        long long number = 0;
        const bool isNumber = TextScan::Number(v, number);
        if (!std::strcmp(key, "HASH_SIZE")) {
            // Compared as an unsigned number: a negative size is taken as a very large one.
            if (isNumber) {
                const unsigned long long u = static_cast<unsigned long long>(number);
                hashSize = u < 4 ? 4 : u > 256 ? 256 : static_cast<int>(u);
            }
        } else if (!std::strcmp(key, "PAWN_HASH_SIZE")) {
            if (isNumber) {
                const unsigned long long u = static_cast<unsigned long long>(number);
                pawnHashSize = u == 0 ? 1 : u > 4 ? 4 : static_cast<int>(u);
            }
        } else if (!std::strcmp(key, "BOOK_PATH")) {
            std::strcpy(bookPath, value);
        } else if (!std::strcmp(key, "EGTB_PATH")) {
            std::strcpy(egtbPath, value);
        } else if (!std::strcmp(key, "EGTB_CACHE_SIZE")) {
            if (isNumber && number >= 0) egtbCacheSize = static_cast<unsigned long>(number);
        } else if (!std::strcmp(key, "DEBUG")) {
            debug = isNumber && number == 1;
        } else if (!std::strcmp(key, "BOOKLEARNING")) {
            bookLearning = isNumber && number == 1;
        } else if (!std::strcmp(key, "MINOUT")) {
            if (isNumber) minOut = static_cast<int>(number < -1000000 ? -1000000 : number > 1000000 ? 1000000 : number);
        }
    }
    std::fclose(file);
    return 0;
}
