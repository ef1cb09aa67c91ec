// The PGN game reader that building a book and annotating games share: it reads a file's games one by
// one as move codes, and tells when an output path names the PGN file itself.
#pragma once

#include <cstdio>

#include "board/types.h"

class PgnReader {
public:
    // A game that ends in "*" or runs into the next game's tags without a result.
    static constexpr int NO_RESULT = -7;
    // Reads the next game of a PGN file into moves (room for capacity codes, the NOMOVE end included):
    // 1, 2, 3 for a White win, a Black win, a draw; -1 at the end of the file; -5, -6 for an unusable game;
    // NO_RESULT for a game without a result.
    static int ReadGame(FILE* in, Move* moves, int capacity);
    // Opens a PGN file for reading; null when it cannot be opened or is not a regular file (a device or a
    // pipe would never end, or never begin).
    static FILE* Open(const char* path);
    // True when both paths name one existing file (an output that would overwrite the PGN input).
    static bool SameFile(const char* a, const char* b);
};
