// Search benchmark: every benchmark position searched to a fixed depth from a cleared table, killers and
// history; prints the total node count (a signature that must not change when only speed changes) and the
// speed. Usage: bench_search [depth] [v] (default depth 8; v lists each position).
#include <cstdio>
#include <cstdlib>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/replist.h"
#include "eval/pawnhashtable.h"
#include "io/inout.h"
#include "search/benchpositions.h"
#include "search/hashtable.h"
#include "search/searchtree.h"

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : 8;
    const bool verbose = argc > 2;
    InitBitBoards();
    hashTable = new HashTable(32);
    pawnHashTable = new PawnHashTable(2);
    inout.post = 0;
    inout.mode = 1;  // analysis: no time rule, so the run depends on the depth alone
    static SearchTree tree;
    static Position position;
    static RepList replist;
    uint64_t total = 0, totalQ = 0;
    const int64_t start = NowMs();
    int count = 0;
    for (int i = 0; kBenchPositions[i][0]; ++i, ++count) {
        position.SetPosition(kBenchPositions[i]);
        replist.Reset(position.code);
        hashTable->ResetHash();
        pawnHashTable->ResetPawnHash();
        tree.ResetKillersAndHistory();
        tree.InitSearch(&position, &replist, 0, 0, 0, 0, depth + 1, 0);
        tree.SearchMain();
        total += tree.nodes;
        totalQ += tree.qnodes;
        if (verbose) {
            char text[8] = "-";
            if ((tree.bestMove & 0xFF) != NOMOVE) position.MoveToStringLong(tree.bestMove, text);
            std::printf("%2d %-6s %7d %10u %10u\n", i, text, tree.bestScore, tree.nodes, tree.qnodes);
        }
    }
    const int64_t ms = NowMs() - start;
    const uint64_t all = total + totalQ;
    std::printf("positions %d depth %d\n", count, depth);
    std::printf("nodes %llu (full-width %llu, quiescence %llu)\n", static_cast<unsigned long long>(all),
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(totalQ));
    std::printf("time %.2f s, %.0f nodes/s\n", ms / 1000.0, ms > 0 ? all * 1000.0 / ms : 0.0);
    delete pawnHashTable;
    delete hashTable;
    return 0;
}
