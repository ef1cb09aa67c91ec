// The search benchmark: every benchmark position searched to a fixed depth from a cleared table, killers
// and history. Its node count is the build's signature: it changes only when the search or the evaluation
// behaves differently, never when only the speed changes.
#pragma once
#include <cstdint>

class SearchBench {
public:
    int positions = 0;
    uint64_t fullWidth = 0;   // nodes of the full-width search
    uint64_t quiescence = 0;  // nodes of the quiescence search
    int64_t ms = 0;
    int threads = 1;         // search threads (the pool is set to this count for the run)
    int hashMegabytes = 32;  // size of the transposition table made for the run when there is none

    virtual ~SearchBench() {}
    // Searches every position to the depth with the tables in place (hashMegabytes and 2 MB, created when
    // missing) on threads search threads, in analysis mode without thinking output; verbose prints a line
    // per position (the searching thread's own counts).
    void Run(int depth, bool verbose);
    // Prints the positions, the node count and the speed.
    void Print(int depth) const;
    uint64_t Nodes() const { return fullWidth + quiescence; }
};
