// Fuzz target: arbitrary bytes as a PGN file for the game reader, read game by game to the end. Nothing
// may be written behind the caller's move list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/bitboard.h"
#include "book/pgnreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitBitBoards();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!in) return 0;
    // A small list (the first byte chooses its room) reaches the reader's limit often.
    const int capacity = 1 + data[0] % 64;
    Move moves[64 + 8];
    for (Move& m : moves) m = 0x7777;
    for (int games = 0; games < 10000; ++games) {
        const int code = PgnReader::ReadGame(in, moves, capacity);
        for (int k = capacity; k < 64 + 8; ++k)
            if (moves[k] != 0x7777) std::abort();
        if (code == -1) break;
        if (code != 1 && code != 2 && code != 3 && code != -5 && code != -6 && code != PgnReader::NO_RESULT) std::abort();
    }
    std::fclose(in);
    return 0;
}
