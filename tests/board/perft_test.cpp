// Perft counts of the reference positions, computed through the engine's generator and make/unmake.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/chess_util.h"
#include "search/searchtree.h"

namespace {

// Compares the leaf counts of SearchTree::perft with reference counts read from a file. ReadEpd
// turns each line into an EpdLine, and Perft sets up the position, runs the tree on it and checks
// that the position comes back unchanged.
struct EpdLine {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

std::vector<EpdLine> ReadEpd() {
    std::vector<EpdLine> lines;
    std::ifstream in(std::string(KELVANE_DATA_DIR) + "/perft.epd");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::stringstream ss(line);
        EpdLine e;
        std::getline(ss, e.fen, ';');
        std::string field;
        while (std::getline(ss, field, ';')) {
            size_t sp = field.find(' ');
            // A field such as "D3 8902" yields 8902. The label is not read, so a line must list
            // its depths from 1 upwards without gaps.
            if (sp != std::string::npos) e.counts.push_back(std::stoull(field.substr(sp + 1)));
        }
        lines.push_back(e);
    }
    return lines;
}

uint64_t Perft(const std::string& fen, int depth) {
    Position pos;
    EXPECT_EQ(pos.SetPosition(fen.c_str()), 0) << fen;
    Position before = pos;
    static SearchTree tree;
    // The static tree outlives this call but pos does not, so the pointer and the node counter are
    // set anew each time.
    tree.position = &pos;
    tree.perftNodes = 0;
    tree.perft(depth);
    EXPECT_TRUE(pos.SameState(before)) << fen;
    return tree.perftNodes;
}

class PerftTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitBitBoards(); }
};

// Every reference position, every depth whose count stays within a test's budget.
TEST_F(PerftTest, ReferenceCountsUpToFewMillionLeaves) {
    const uint64_t budget = std::getenv("KELVANE_SLOW_PERFT") ? 100000000ULL : 3000000ULL;
    auto lines = ReadEpd();
    ASSERT_GE(lines.size(), 20u);
    for (const auto& e : lines)
        for (size_t d = 0; d < e.counts.size(); ++d) {
            // Relies on counts growing with depth: with 20, 400, 8902, 197281, 4865609 and the
            // default budget, depths 1 to 4 run.
            if (e.counts[d] > budget) break;
            EXPECT_EQ(Perft(e.fen, static_cast<int>(d + 1)), e.counts[d]) << e.fen << " depth " << d + 1;
        }
}

// The last ply counts the legal moves without making them: the count equals the number of legal moves
// the generator gives, made and tested one by one, in every position of the real games and of random games
// (which reach promotions, en passant, pins and checks more often).
TEST_F(PerftTest, LastPlyCountEqualsTheLegalMoves) {
    auto check = [](Position& pos) {
        static SearchTree tree;
        tree.position = &pos;
        tree.perftNodes = 0;
        tree.perft(1);
        ASSERT_EQ(tree.perftNodes, testutil::LegalMoves(pos).size()) << testutil::ToFen(pos);
    };
    EXPECT_GT(testutil::ForEachGamePosition(check), 4000);
    std::mt19937 rng(5);
    for (int game = 0; game < 100; ++game) {
        Position pos;
        for (int ply = 0; ply < 200; ++ply) {
            check(pos);
            const std::vector<Move> legal = testutil::LegalMoves(pos);
            if (legal.empty()) break;
            MoveStruct r;
            r.move = legal[rng() % legal.size()];
            pos.MakeMove(r);
        }
    }
}

TEST_F(PerftTest, DepthZeroCountsOneLeaf) { EXPECT_EQ(Perft("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 0), 1u); }

}  // namespace
