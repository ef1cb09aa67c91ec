// Perft benchmark: leaves per second for perft 6 of the initial position and perft 5 of the second
// reference position, several runs each, median; and stockfish's rate on the same tree when it is installed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "search/searchtree.h"

namespace {

// Builds the position afresh for each call and reports the leaf count through leaves, which main
// overwrites on every run and prints once.
double RunOnce(const char* fen, int depth, uint64_t& leaves) {
    Position pos;
    pos.SetPosition(fen);
    // One tree serves all calls, so its counter must be zeroed each time and its position pointer
    // set again: the pointer refers to a local that is gone after the return.
    static SearchTree tree;
    tree.position = &pos;
    tree.perftNodes = 0;
    const int64_t start = NowMs();
    tree.perft(depth);
    // A run shorter than the clock's step would give 0 ms; the floor of 1 keeps the division below
    // defined.
    const int64_t ms = std::max<int64_t>(1, NowMs() - start);
    leaves = tree.perftNodes;
    return static_cast<double>(leaves) * 1000.0 / static_cast<double>(ms);
}

// Returns 0 when the pipe cannot be opened or no node count is read, and main then leaves the
// comparison out. The time includes starting the process.
double StockfishRate(const char* fen, int depth) {
    // The doubled backslashes leave \n for the shell's printf to expand. The FEN sits inside
    // single quotes in a format string, so it must contain neither a quote nor a percent sign.
    std::string cmd = "printf 'uci\\nposition fen " + std::string(fen) + "\\ngo perft " + std::to_string(depth) +
                      "\\nquit\\n' | /usr/games/stockfish 2>/dev/null";
    const int64_t start = NowMs();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    char line[4096];
    uint64_t nodes = 0;
    while (std::fgets(line, sizeof line, p))
        if (std::sscanf(line, "Nodes searched: %llu", reinterpret_cast<unsigned long long*>(&nodes)) == 1) break;
    pclose(p);
    const int64_t ms = std::max<int64_t>(1, NowMs() - start);
    return nodes ? static_cast<double>(nodes) * 1000.0 / static_cast<double>(ms) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    InitBitBoards();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    struct Case { const char* fen; int depth; } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
    };
    for (const auto& c : cases) {
        std::vector<double> rates, sf;
        uint64_t leaves = 0;
        for (int i = 0; i < runs; ++i) rates.push_back(RunOnce(c.fen, c.depth, leaves));
        for (int i = 0; i < runs; ++i) sf.push_back(StockfishRate(c.fen, c.depth));
        std::sort(rates.begin(), rates.end());
        std::sort(sf.begin(), sf.end());
        const double med = rates[rates.size() / 2], sfmed = sf[sf.size() / 2];
        std::printf("perft %d  %-70s leaves=%llu  kelvane %.1f M leaves/s", c.depth, c.fen,
                    static_cast<unsigned long long>(leaves), med / 1e6);
        // At 200 M against 250 M leaves per second the ratio printed is 80%.
        if (sfmed > 0)
            std::printf("  stockfish %.1f M leaves/s  ratio %.0f%%", sfmed / 1e6, 100.0 * med / sfmed);
        std::printf("\n");
    }
    return 0;
}
