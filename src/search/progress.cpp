// What a running search tells about itself besides its lines: the root move being searched, the progress
// line about once a second and xboard's status line on request. None of it touches the node counts.
#include <cstdio>

#include "search/searchtree.h"

void SearchTree::NoteRootMove(const char* text, int number) {
    std::snprintf(currMoveText, sizeof currMoveText, "%s", text);
    currMoveNumber = number;
    // After a second the root moves are shown as they are searched.
    if (progressPrinter && threadIndex == 0 && NowMs() - startTime >= 1000) progressPrinter(*this, true);
}

void SearchTree::Progress() {
    nextCheckNodes = uint64_t{nodes} + qnodes + PROGRESS_NODES;
    // Helper threads search silently.
    if (threadIndex != 0) return;
    if (statRequest.load(std::memory_order_relaxed) != 0 && statRequest.exchange(0) != 0) PrintStatus();
    if (!progressPrinter) return;
    const int64_t now = NowMs();
    if (now < nextProgressMs) return;
    nextProgressMs = now + 1000;
    progressPrinter(*this, false);
}

void SearchTree::PrintStatus() {
    const long long centiseconds = (NowMs() - startTime) / 10;
    const int left = rootMoveCount > currMoveNumber ? rootMoveCount - currMoveNumber : 0;
    std::printf("stat01: %lld %llu %d %d %d%s%s\n", centiseconds, static_cast<unsigned long long>(TotalNodes()),
                iterDepth, left, rootMoveCount, currMoveText[0] ? " " : "", currMoveText);
}
