// Evaluation benchmark: full evaluations per second and lazy evaluations per second over the positions
// of the real games, with the pawn hash table in place (and full evaluations without it), several runs
// each, median. The positions come from the test helpers' replay of the games.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/chess_util.h"
#include "eval/evaluation.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The vector is taken by value, so the sort leaves the caller's run order alone. It must not be
// empty, which main ensures by forcing at least one run; with an even count the upper of the two
// middle values is returned.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writing the summed scores to a volatile keeps them observable, so the compiler cannot drop the
// timed evaluation loops as dead code.
volatile long long sink = 0;

}  // namespace

int main(int argc, char** argv) {
    InitBitBoards();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<Position> positions =
        testutil::GamePositions(std::string(KELVANE_DATA_DIR) + "/games/xboard-matches-clean.pgn");
    if (positions.empty()) {
        std::printf("no positions\n");
        return 1;
    }
    // Aims at about two million calls per timed loop whatever the size of the set: 30000 positions
    // give 66 loops, or 1980000 calls. Above two million positions the division yields 0, so one
    // loop is the floor. The empty set was turned away above, before it could divide by zero.
    const int loops = std::max(1, 2000000 / static_cast<int>(positions.size()));
    const double calls = static_cast<double>(loops) * static_cast<double>(positions.size());
    std::printf("%zu positions from the real games, %d loops per run, %d runs; pawn hash entry %zu bytes\n",
                positions.size(), loops, runs, sizeof(PawnHashEntry));

    PawnHashTable* table = new PawnHashTable(2);
    std::vector<double> full, lazy, uncached;
    for (int run = 0; run < runs; ++run) {
        // Has to be set again for every run, because the uncached part below leaves the pointer
        // null. The table is not cleared here between runs.
        pawnHashTable = table;
        long long sum = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int l = 0; l < loops; ++l)
            for (Position& p : positions) sum += evaluation.EvaluatePos(p.side == WHITE ? 1 : -1, &p);
        auto t1 = std::chrono::steady_clock::now();
        full.push_back(calls / Seconds(t0, t1));

        t0 = std::chrono::steady_clock::now();
        for (int l = 0; l < loops; ++l)
            for (Position& p : positions) {
                int score;
                sum += evaluation.TryLazyEval(p.side == WHITE ? 1 : -1, &p, -50, 50, score);
                sum += score;
            }
        t1 = std::chrono::steady_clock::now();
        lazy.push_back(calls / Seconds(t0, t1));

        // The same full evaluation loop is repeated without the table, so the gap between the two
        // rates shows what the pawn hash saves.
        pawnHashTable = nullptr;
        t0 = std::chrono::steady_clock::now();
        for (int l = 0; l < loops; ++l)
            for (Position& p : positions) sum += evaluation.EvaluatePos(p.side == WHITE ? 1 : -1, &p);
        t1 = std::chrono::steady_clock::now();
        uncached.push_back(calls / Seconds(t0, t1));
        sink = sink + sum;
    }
    std::printf("full evaluations per second (pawn hash 2 MB): %.0f\n", Median(full));
    std::printf("lazy evaluations per second (pawn hash 2 MB): %.0f\n", Median(lazy));
    std::printf("full evaluations per second (no pawn hash):   %.0f\n", Median(uncached));
    delete table;
    return 0;
}
