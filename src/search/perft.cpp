// Perft: counts the leaves of the legal move tree through the same generator, make/unmake and check test
// that the search uses.
#include <chrono>
#include <cstdio>

#include "search/searchtree.h"

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SearchTree::Perft(Position& pos, int depth) {
    position = &pos;
    perftNodes = 0;
    std::printf("Startintg perft...\n");
    const int64_t start = NowMs();
    perft(depth);
    const int64_t end = NowMs();
    std::printf("...nodes=%llu time=%4.2f sec\n", static_cast<unsigned long long>(perftNodes),
                static_cast<double>(end - start) / 1000.0);
}

void SearchTree::perft(int depth) {
    if (depth <= 0) {
        ++perftNodes;
        return;
    }
    Position& pos = *position;
    Move list[MAX_MOVES];
    const int n = pos.AllMoves(list, pos.InCheck(pos.side));
    MoveStruct record;
    for (int i = 0; i < n; ++i) {
        record.move = list[i];
        pos.MakeMove(record);
        if (!pos.InCheck(pos.side ^ 1)) {
            if (depth == 1)
                ++perftNodes;
            else
                perft(depth - 1);
        }
        pos.UndoMove(record);
    }
}
