// The engine's tablebase wrapper: starts the probing kit on the configured directory with its cache
// memory, and tells the node search what a position is worth by the tablebases, on the search's scale.
#pragma once
#include "board/position.h"

class EGTBProbe {
public:
    int menCount = 0;      // men (kings included) of the largest tables found; 0: no probe passes
    char* cache = nullptr;             // cache memory handed to the kit: the half of the cache it keeps itself
    unsigned long cacheMegabytes = 0;  // its size

    // The largest cache taken: more than the 3- to 5-man tables' blocks need for a search.
    static constexpr unsigned long MAX_CACHE_MEGABYTES = 1024;

    // Prints "Egtbs initializated(%d)" and "Egtb cache size %luM" with the size in use (when report is
    // set). A size above MAX_CACHE_MEGABYTES is cut to it; one that cannot be had is halved until it can
    // ("Egtb cache of %luM not available, %luM used"), and without any memory (reported through perror)
    // the tables work without a cache.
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
    // Replaces the global probe with one on the new directory and cache size (none for an empty path). A
    // larger cache that cannot be had leaves the working one in use ("Egtb cache of %luM not available,
    // %luM kept"); cacheMegabytes tells the size in use.
    static void Restart(const char* path, unsigned long megabytes, bool report);
    // The score of a byte-scale value, as DoEGTBProbe gives it: 126 mate in one, -126 mated at once, 0 draw.
    static int ScoreOfValue(int d);

private:
    // Starts on memory of that size (owned from now on); zeroed: the memory holds only zero bytes.
    // wanted: the size asked for; a smaller one in use is told.
    EGTBProbe(const char* path, char* memory, unsigned long megabytes, bool zeroed, bool report, unsigned long wanted);
    void Start(const char* path, char* memory, unsigned long megabytes, bool zeroed, bool report, unsigned long wanted);
    // The memory a cache of that size hands the kit (its half), zeroed; null when it cannot be had.
    static char* Take(unsigned long megabytes);
    // That memory for the size (cut to the largest), halved until it can be had; returns the size taken.
    static unsigned long Allocate(unsigned long megabytes, char*& memory);
};

extern EGTBProbe* egtbProbe;
