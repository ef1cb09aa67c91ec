/*
 * Searches a fixed list of positions one after another with a single search tree, summing nodes
 * and time, and prints the totals. Print reads what Run left, so Run comes first. Run changes the
 * shared settings and tables and does not restore them.
 */
#include "search/searchbench.h"

#include <cstdio>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/replist.h"
#include "eval/pawnhashtable.h"
#include "search/benchpositions.h"
#include "search/hashtable.h"
#include "search/searchpool.h"
#include "search/searchtree.h"
#include "search/settings.h"

void SearchBench::Run(int depth, bool verbose) {
    InitBitBoards();
    if (!hashTable) hashTable = new HashTable(hashMegabytes);
    searchPool.SetThreads(threads);
    threads = searchPool.Threads();
    if (!pawnHashTable) pawnHashTable = new PawnHashTable(2);
    settings.post = 0;
    // In MODE_NORMAL a root with a single legal move would also set stop and end its iterations
    // early.
    settings.mode = MODE_ANALYZE;  // analysis: no time rule, so the run depends on the depth alone
    static SearchTree tree;
    static Position position;
    static RepList replist;
    positions = 0;
    fullWidth = quiescence = 0;
    const int64_t start = NowMs();
    for (int i = 0; kBenchPositions[i][0]; ++i, ++positions) {
        position.SetPosition(kBenchPositions[i]);
        replist.Reset(position.code);
        hashTable->ResetHash();
        pawnHashTable->ResetPawnHash();
        tree.ResetKillersAndHistory();
        // The deepening loop runs while iterDepth is below its limit, so depth 12 passes 13 to
        // complete iteration 12.
        tree.InitSearch(&position, &replist, 0, 0, 0, 0, depth + 1, 0);
        tree.SearchMain();
        // SearchMain zeroes these counters as it starts, so each position adds only its own nodes.
        fullWidth += tree.nodes + tree.helperNodes;
        quiescence += tree.qnodes + tree.helperQnodes;
        if (verbose) {
            char text[8] = "-";
            if (!IsNoMove(tree.bestMove)) position.MoveToStringLong(tree.bestMove, text);
            std::printf("%2d %-6s %7d %10u %10u\n", i, text, tree.bestScore, static_cast<uint32_t>(tree.nodes),
                        static_cast<uint32_t>(tree.qnodes));
        }
    }
    ms = NowMs() - start;
}

void SearchBench::Print(int depth) const {
    const uint64_t all = Nodes();
    std::printf("positions %d depth %d\n", positions, depth);
    if (threads != 1 || hashMegabytes != 32) std::printf("threads %d hash %d MB\n", threads, hashMegabytes);
    std::printf("nodes %llu (full-width %llu, quiescence %llu)\n", static_cast<unsigned long long>(all),
                static_cast<unsigned long long>(fullWidth), static_cast<unsigned long long>(quiescence));
    // With ms at 0 the speed prints as 0, avoiding a division by zero; 3000000 nodes in 1500 ms
    // give 2000000 nodes/s.
    std::printf("time %.2f s, %.0f nodes/s\n", ms / 1000.0, ms > 0 ? all * 1000.0 / ms : 0.0);
}
