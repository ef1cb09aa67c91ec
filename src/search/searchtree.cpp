// The search object's construction and set-up for a search.
#include "search/searchtree.h"

#include <cstring>

// Clears the move-ordering tables at construction and sets a search's root, limits and flags in
// InitSearch, which leaves killers and history as they are until ResetKillersAndHistory is called.
SearchTree::SearchTree() { ResetKillersAndHistory(); }

void SearchTree::InitSearch(Position* pos, RepList* reps, int fiftyCount, int ply, int timeMs, int /*unused*/,
                            int depthLimit, int previousScore) {
    position = pos;
    replist = reps;
    fifty = fiftyCount;
    gamePly = ply;
    timeForMove = timeMs;
    maxDepth = depthLimit;
    bestScore = previousScore;
    stopDepth = 3;
    // Doubled in 64 bits, since an int would overflow above 1073741823 ms; 60000 ms gives 40000.
    softTime = static_cast<int>((2 * static_cast<int64_t>(timeMs)) / 3);
    stop = 0;
    ponderHitMs = -1;
    rootFilterCount = 0;
    endOnMate = true;
    multiPv = 1;
    multiIndex = 0;
    rootNoise = 0;
}

void SearchTree::ResetKillersAndHistory() {
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < MAX_PLY; ++p) killer1[c][p] = killer2[c][p] = NOMOVE;
    std::memset(history, 0, sizeof(history));
}
