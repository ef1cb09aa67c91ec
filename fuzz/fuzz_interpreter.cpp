// Fuzz target: arbitrary input lines for the command interpreter. Searches are kept short (depth and clock
// are reset before every line) and commands that read or write files or run long benchmarks are left out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/bitboard.h"
#include "eval/pawnhashtable.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"
#include "search/hashtable.h"

namespace {

bool Skipped(const char* line) {
    for (const char* prefix : {"profile", "mkbook", "chkbook", "annotate", "memory", "option"})
        if (std::strncmp(line, prefix, std::strlen(prefix)) == 0) return true;
    // The depth read as the engine reads it (a number too long saturates), so no overflow lets a deep one by.
    const char* depth = line + 5;
    long long value = 0;
    if (std::strncmp(line, "perft", 5) == 0 && TextScan::Number(depth, value) && value > 3) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game* game = [] {
        InitBitBoards();
        hashTable = new HashTable(4);
        pawnHashTable = new PawnHashTable(1);
        Game* g = new Game();
        inout.SetGame(g);
        return g;
    }();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    char line[4096];
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        size_t len = std::min<size_t>(end - start, 4094);
        std::memcpy(line, input.data() + start, len);
        line[len] = '\n';
        line[len + 1] = 0;
        start = end + 1;
        inout.maxDepth = 3;
        inout.timeLeft = 200;
        inout.post = 0;
        if (Skipped(line)) continue;
        inout.ParseInput(line);
    }
    game->StopST();
    return 0;
}
