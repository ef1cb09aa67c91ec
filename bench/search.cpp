// Search benchmark: every benchmark position searched to a fixed depth from a cleared table, killers and
// history (SearchBench, which "kelvane bench" runs too); prints the total node count (a signature that must
// not change when only speed changes) and the speed.
// Usage: bench_search [depth] [v] (default depth 8; v lists each position).
// bench_search tactics: how many positions of a tactical set the search solves at depths 6 and 8.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/replist.h"
#include "eval/pawnhashtable.h"
#include "io/inout.h"
#include "io/textscan.h"
#include "search/benchpositions.h"
#include "search/hashtable.h"
#include "search/searchbench.h"
#include "search/searchtree.h"

namespace {

// Positions of real engine games where one capture wins clearly: stockfish (depth 20, two lines) rates the
// capture at least 2.5 pawns up and every other move at least 2 pawns worse.
struct Tactic {
    const char* fen;
    const char* move;
};
const Tactic kTactics[] = {
    {"1rqr2k1/p1pN1p1p/2p3p1/8/8/1Pb1PQ2/P4PPP/3R1K1R w - -", "d7b8"},
    {"8/8/4k3/p1b5/P1K2p2/P7/6PP/8 w - -", "c4c5"},
    {"r4rk1/ppp2ppp/2np2b1/2n2q2/2P1P2P/2Q2N2/PP2BPP1/2KRB2R b - -", "f5e4"},
    {"rnb1kb1r/p2q1ppp/1p1p1n2/4p3/2PN4/1Q2B3/PP1NPPPP/R3KB1R b KQkq -", "e5d4"},
    {"8/1p1k4/2p5/P1B5/1P6/6pP/2n3P1/4rRK1 w - -", "f1e1"},
    {"8/p6p/1p1k4/3r4/8/P3K1P1/3R4/8 b - -", "d5d2"},
    {"8/6Kp/2k5/2p2PP1/r1b5/8/8/2R1B3 w - -", "c1c4"},
    {"2kr1b1r/p1qnpp2/p1p1bn1p/2Pp2p1/3P4/1N1BPN2/1P3PPP/R1BQ1RK1 w - -", "d3a6"},
    {"5rk1/pp3ppp/3bp1q1/1B6/P2P4/4RP1P/1Pr2P2/1R1Q3K b - -", "c2f2"},
    {"7k/r4p1p/2r5/2q1pQ2/8/8/1Pp2PPP/R1R3K1 w - -", "a1a7"},
    {"1R6/3kb2r/2bP2p1/K1p1p2p/8/8/P4PPP/3R4 w - -", "d6e7"},
    {"8/7p/1p6/p7/Pk3K2/6P1/8/8 b - -", "b4a4"},
    {"2kr1b1r/ppp1pppp/2N1bn2/1B6/Q2P4/4P3/PP3PqP/R1B1K2R w KQ -", "c6a7"},
    {"1r1q1rk1/pp2Nppp/4p3/2np4/7P/2P1BN2/PPQ1P1P1/2KR1B1n b - -", "d8e7"},
    {"Rq3q1k/3p3p/5p2/3P1N2/2P3QP/8/6PK/8 w - -", "a8b8"},
    {"6k1/2n1r1pp/p6q/1p6/2p5/P2p1BP1/1P1Q1PP1/4R1K1 b - -", "h6d2"},
    {"2r3k1/p4p1p/1p4p1/3pP3/3P4/8/5PPP/1RqQ2K1 b - -", "c1d1"},
    {"2r3k1/5ppp/8/2N2P2/pp1p3P/5P2/3K4/6R1 b - -", "c8c5"},
    {"r1rR2k1/p4ppp/bp2p3/8/4nP2/P1N1P3/P1K3PP/5B1R b - -", "c8d8"},
    {"r4q1k/n2p3p/1p3p2/p2b1N2/p3P1QP/2P5/5RP1/R5K1 w - -", "e4d5"},
    {"6k1/p6p/1p6/3q2P1/3n4/3Q2P1/P1rB1K2/R7 b - -", "c2d2"},
    {"5rk1/ppp2ppp/2np2b1/7P/2P5/2K2N2/PP2rPP1/1R2B2R b - -", "g6b1"},
    {"6k1/2n1r1pp/pq2r3/1p6/2p5/P2p1BP1/1P1Q1PP1/3RR2K b - -", "e6e1"},
    {"2r3k1/1br2ppp/1p2N3/pP2P3/P3pq2/R1P5/3R2PP/2Q4K b - -", "f7e6"},
    {"6k1/5pp1/6np/4p2N/2P1PP2/1n4PP/8/r2R1BK1 b - -", "a1d1"},
    {"8/7p/1Np3p1/P1R5/8/8/1k3PPP/2q3K1 w - -", "c5c1"},
    {"4k3/1q2n3/1p2pQr1/r1p3BB/P2P4/2P1p3/5PPP/1R4K1 w - -", "b1b6"},
    {"r1bq1rk1/pppp1p2/2n1pn1p/4P1p1/1b1P3B/2N2N2/PPP2PPP/R2QKB1R w KQ -", "f3g5"},
    {"R3n2r/1kpr1ppp/4p3/1N6/1b3B2/7P/2P2PP1/R5K1 w - -", "b5c7"},
    {"2kr1bnr/pp2pppp/2n5/2pP3q/4P1b1/2N2NP1/PP1B1P1P/R2QKB1R w KQ -", "d5c6"},
    {"7k/8/1pp1rpr1/p1p2Rp1/P3PK1P/1P1P4/2P5/5R2 w - -", "h4g5"},
    {"1r2k2r/1BBnp3/p5pb/2pP1b1p/8/2N5/PK3PPP/3RR3 w - -", "c7b8"},
};

int RunTactics(SearchTree& tree, Position& position, RepList& replist) {
    const int depths[2] = {6, 8};
    int solved[2] = {0, 0};
    const int total = static_cast<int>(sizeof kTactics / sizeof kTactics[0]);
    for (const Tactic& t : kTactics) {
        for (int k = 0; k < 2; ++k) {
            position.SetPosition(t.fen);
            replist.Reset(position.code);
            hashTable->ResetHash();
            tree.ResetKillersAndHistory();
            tree.InitSearch(&position, &replist, 0, 0, 0, 0, depths[k] + 1, 0);
            tree.SearchMain();
            char text[8] = "-";
            if (!IsNoMove(tree.bestMove)) position.MoveToStringLong(tree.bestMove, text);
            const bool ok = std::strcmp(text, t.move) == 0;
            solved[k] += ok;
            if (!ok) std::printf("depth %d: %s plays %s, not %s\n", depths[k], t.fen, text, t.move);
        }
    }
    std::printf("tactics solved: depth 6 %d/%d, depth 8 %d/%d\n", solved[0], total, solved[1], total);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "tactics") == 0) {
        InitBitBoards();
        hashTable = new HashTable(32);
        pawnHashTable = new PawnHashTable(2);
        inout.post = 0;
        inout.mode = 1;  // analysis: no time rule, so the run depends on the depth alone
        static SearchTree tree;
        static Position position;
        static RepList replist;
        return RunTactics(tree, position, replist);
    }
    int depth = 8;
    if (argc > 1) {
        const char* p = argv[1];
        long long value = 0;
        if (!TextScan::Number(p, value) || *p || value < 1 || value > 63 ||
            (argc > 2 && std::strcmp(argv[2], "v") != 0) || argc > 3) {
            std::fprintf(stderr, "Usage: bench_search [depth 1 to 63] [v] | bench_search tactics\n");
            return 2;
        }
        depth = static_cast<int>(value);
    }
    const bool verbose = argc > 2;
    SearchBench bench;
    bench.Run(depth, verbose);
    bench.Print(depth);
    delete pawnHashTable;
    delete hashTable;
    return 0;
}
