// Mates found by the search, checked against positions from real games whose mate distance and mating
// moves were established with stockfish (depth 22, MultiPV 8); and the root terminators without a legal move.
#include <algorithm>
#include <vector>

#include "search/busymoves.h"
#include "search/searchpool.h"
#include "search_fixture.h"

namespace {

struct MateMove {
    const char* move;
    int mateIn;  // moves of the mating side, as stockfish counts them
};

struct MateCase {
    const char* fen;
    int shortest;                 // mate in this many moves at best
    std::vector<MateMove> moves;  // the mating first moves stockfish listed, with their distances
};

const MateCase kMates[] = {
    {"2Q2b1r/3rpppp/4b3/2Bp4/P1kP4/4P3/1P3P1P/R3K3 w Q -", 2, {{"a1a3", 2}, {"c8a6", 3}, {"c8b8", 4}, {"e1d2", 4}, {"a1d1", 5}, {"c5e7", 5}, {"e1c1", 5}, {"c5a3", 14}}},
    {"4k3/2q1n3/1R2Q3/r1p3B1/P2P4/2P1p3/5PPP/6K1 w - -", 2, {{"b6b8", 2}}},
    {"2rq3k/p2n1Q1p/1pb1Bb1B/2P1P3/8/PN3p2/1P3P1P/6RK w - -", 2, {{"f7g7", 2}, {"h6g7", 2}, {"e5f6", 3}, {"f7f6", 3}, {"b3a5", 4}, {"c5b6", 4}, {"e6d7", 4}, {"e6f5", 4}}},
    {"r4r2/pp3pk1/2n2p1B/4p3/8/1bPR4/q3PPPP/2K2B1R b - -", 2, {{"g7h7", 2}, {"g7h8", 3}, {"g7g6", 5}, {"g7g8", 5}, {"g7h6", 14}}},
    {"3r1b1r/k3pp2/b1p2n1p/2Pp2p1/8/1Q2PN2/1P1B1PPP/R5K1 w - -", 2, {{"a1a6", 2}, {"b3b6", 2}, {"f3d4", 3}, {"f3e5", 3}, {"b3a2", 5}, {"b3a3", 5}, {"b3a4", 5}, {"d2c3", 7}}},
    {"3r2k1/7p/1p3pNQ/2p5/p7/2P5/5PPP/4R1K1 w - -", 3, {{"g6e7", 3}, {"g6f4", 4}, {"g1f1", 5}, {"g2g3", 5}, {"g6h4", 5}, {"h2h3", 5}, {"h2h4", 5}, {"c3c4", 7}}},
    {"2br1b1r/k3pp2/2p2n1p/2Pp2p1/8/1Q2PN2/1P1B1PPP/5RK1 w - -", 3, {{"b3b6", 3}, {"f1a1", 3}, {"f3d4", 4}, {"f3e5", 4}, {"b3b4", 7}, {"f1c1", 7}, {"f1e1", 7}, {"d2a5", 11}}},
    {"5rk1/p1p2p1p/3p2p1/1b6/P3P3/2q1PP1P/6P1/1K1R3R b - -", 3, {{"b5d3", 3}, {"f8b8", 3}, {"b5a4", 4}, {"b5c4", 4}, {"b5c6", 5}, {"b5d7", 5}, {"b5f1", 5}, {"c3b3", 5}}},
    {"1k1rr3/p1p3pQ/2p5/4q3/4N3/P2bb3/1P4PP/R3K2R b KQ -", 3, {{"e5b2", 3}, {"e3d2", 5}, {"e3f2", 5}, {"e5d4", 6}, {"e5f4", 6}, {"e8f8", 6}, {"e3b6", 7}, {"e3c5", 7}, {"d3e4", 10}}},
    {"3B1b1r/1P2n1pp/2kN4/4p3/P1P3Q1/4p3/5PPP/1R3RK1 w - -", 3, {{"b1b6", 3}, {"b7b8n", 3}, {"d6e4", 3}, {"g4c8", 3}, {"b7b8q", 4}, {"d6f7", 4}, {"f2e3", 4}, {"c4c5", 5}}},
    {"6k1/1b4pp/5p2/Ppp2P2/3P2PB/1K4RP/2r1r3/R7 b - -", 3, {{"b7d5", 3}, {"c2b2", 5}, {"b7e4", 6}, {"e2f2", 6}, {"g7g5", 6}, {"g7g6", 6}, {"g8h8", 6}, {"e2d2", 7}}},
};

}  // namespace

// From a cleared table the search must find a mate, never claim one shorter than the true distance of its
// move, and play a move that really mates (tables left by other searches: mate_distance_test.cpp). It stops at the
// first mate score, which may be longer than the shortest mate when the null move hides a quiet key move.
TEST_F(SearchTest, FindsMatesWithTrueDistancesAndMatingMoves) {
    int exact = 0;
    for (const MateCase& c : kMates) {
        SCOPED_TRACE(c.fen);
        hashTable->ResetHash();
        tree->ResetKillersAndHistory();
        Setup(c.fen);
        Think(10);
        ASSERT_GT(tree->bestScore, MATE_BOUND);
        const int plies = MATE_SCORE - tree->bestScore;
        const std::string best = Text(tree->bestMove);
        auto it = std::find_if(c.moves.begin(), c.moves.end(), [&](const MateMove& m) { return best == m.move; });
        ASSERT_TRUE(it != c.moves.end()) << "best move " << best << " does not mate";
        EXPECT_GE(plies, 2 * it->mateIn - 1) << best;
        if (plies == 2 * c.shortest - 1) ++exact;
        // A mate score ends the iterations at once.
        EXPECT_LE(tree->iterDepth, 10);
    }
    EXPECT_GE(exact, 9);
}

namespace {

// The same searches on four threads sharing the table.
class ThreadedMateTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        searchPool.SetThreads(4);
    }
    void TearDown() override {
        searchPool.SetThreads(1);
        SearchTest::TearDown();
    }
};

}  // namespace

// With helper threads feeding the table the searching thread may take its mate from their entries: the
// distance must still be true for the move it plays, and that move must mate.
TEST_F(ThreadedMateTest, FindsMatesWithTrueDistancesOnFourThreads) {
    ASSERT_EQ(searchPool.Threads(), 4);
    for (const MateCase& c : kMates) {
        SCOPED_TRACE(c.fen);
        hashTable->ResetHash();
        tree->ResetKillersAndHistory();
        Setup(c.fen);
        Think(10);
        ASSERT_GT(tree->bestScore, MATE_BOUND);
        const int plies = MATE_SCORE - tree->bestScore;
        const std::string best = Text(tree->bestMove);
        auto it = std::find_if(c.moves.begin(), c.moves.end(), [&](const MateMove& m) { return best == m.move; });
        ASSERT_TRUE(it != c.moves.end()) << "best move " << best << " does not mate";
        EXPECT_GE(plies, 2 * it->mateIn - 1) << best;
        // The helpers' nodes count in the total.
        EXPECT_GT(tree->TotalNodes(), uint64_t{tree->nodes} + tree->qnodes);
        EXPECT_EQ(tree->helpers, nullptr);  // stopped with the search
        // Every thread took back the marks of the moves it searched.
        EXPECT_EQ(busyMoves.Marked(), 0);
    }
}
