// The engine's tablebase wrapper: starts the probing kit on the configured directory with its cache
// memory, and tells the node search what a position is worth by the tablebases, on the search's scale.
#pragma once
#include "board/position.h"

class EGTBProbe {
public:
    int menCount = 0;      // men (kings included) of the largest tables found; 0: no probe passes
    char* cache = nullptr; // cache memory handed to the kit

    // Prints "Egtbs initializated(%d)" and "Egtb cache size %luM" (when report is set); memory that cannot
    // be had is reported through perror, and the probe then stays off (men count 0).
    EGTBProbe(const char* path, unsigned long megabytes, bool report = true);
    virtual ~EGTBProbe();
    EGTBProbe(const EGTBProbe&) = delete;
    EGTBProbe& operator=(const EGTBProbe&) = delete;

    // Returns 1 and the score from the side to move's view, or 0 when the tablebases give no answer. A mate
    // score counts its plies from the position probed (mate in n moves: 99999 - (2n - 1), mated in n moves:
    // -(99999 - 2n)); the search adds the plies to its root.
    int DoEGTBProbe(const Position& pos, int& score) const;
    // Prints one line for each table file left out at the start because it does not match its own header,
    // "Tablebase file kqk.gtb.cp4 left out: <why>", each after prefix (e.g. "info string ") when given.
    static void PrintDamaged(const char* prefix);
    // Replaces the global probe with one on the new directory and cache size (none for an empty path).
    static void Restart(const char* path, unsigned long megabytes, bool report);
    // The score of a byte-scale value, as DoEGTBProbe gives it: 126 mate in one, -126 mated at once, 0 draw.
    static int ScoreOfValue(int d);
};

extern EGTBProbe* egtbProbe;
