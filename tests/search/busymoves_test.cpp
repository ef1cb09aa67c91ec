// The work split of the parallel search: a move that another thread marks as busy is searched after the
// node's other moves and still decides the node; a thread that shares the work with nobody searches exactly
// the tree of one thread and leaves no marks behind.
#include <string>

#include "search/busymoves.h"
#include "search_fixture.h"

namespace {

class BusyMovesTest : public SearchTest {
protected:
    void TearDown() override {
        tree->shareWork = false;
        SearchTest::TearDown();
    }
    struct Result {
        uint64_t nodes;
        int score;
        Move move;
    };
    Result Searched(const char* fen, int depth, bool share) {
        hashTable->ResetHash();
        pawnHashTable->ResetPawnHash();
        tree->ResetKillersAndHistory();
        Setup(fen);
        tree->shareWork = share;
        Think(depth);
        return {uint64_t{tree->nodes} + tree->qnodes, tree->bestScore, tree->bestMove};
    }
};

}  // namespace

// Without another thread nothing is busy but the thread's own moves on its path: the tree, the score and the
// move are those of one thread, and every mark is gone at the end.
TEST_F(BusyMovesTest, SharingWithNobodySearchesTheTreeOfOneThread) {
    const char* const kPositions[] = {
        "2kr1b2/pp1qp1r1/3p4/P1p1p1NQ/4P3/2Nn4/1P3PPP/1R3RK1 b - - 0 20",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
        "8/5pk1/6p1/3P4/1p3P2/1P4P1/5K2/8 w - - 0 40",
        "r2q1rk1/1b2bppp/p2ppn2/1p6/3NP3/1BN1Q3/PPP2PPP/R4RK1 w - - 0 12",
    };
    for (const char* fen : kPositions) {
        SCOPED_TRACE(fen);
        const Result alone = Searched(fen, 7, false);
        const Result shared = Searched(fen, 7, true);
        EXPECT_EQ(shared.nodes, alone.nodes);
        EXPECT_EQ(shared.score, alone.score);
        EXPECT_EQ(Text(shared.move), Text(alone.move));
        EXPECT_EQ(busyMoves.Marked(), 0);
    }
}

// A node three plies from the leaves with the table's move first (a quiet king move) and the queen capture
// second. The capture marked busy by another thread waits for the end of the list, is still searched and
// still decides the node; the hash move, a node too shallow and a thread that shares nothing never wait.
TEST_F(BusyMovesTest, ABusyMoveIsSearchedAfterTheNodesOtherMoves) {
    const char* fen = "4k3/8/8/3q4/8/8/3R4/4K3 w - -";
    struct Case {
        const char* busy;  // the move another thread is searching (none: "")
        int depth;
        bool share;
        bool waits;
    };
    const Case kCases[] = {
        {"", 3, true, false},     {"d2d5", 3, true, true},   {"e1f1", 3, true, false},
        {"d2d5", 2, true, false}, {"d2d5", 3, false, false},
    };
    struct Outcome {
        uint64_t nodes;
        int score;
        Move move;
    };
    auto run = [&](const Case& c) {
        hashTable->ResetHash();
        pawnHashTable->ResetPawnHash();
        tree->ResetKillersAndHistory();
        Setup(fen);
        const uint32_t keyLow = static_cast<uint32_t>(pos.code), keyHigh = static_cast<uint32_t>(pos.code >> 32);
        hashTable->AddPosition(keyLow, keyHigh, 0, 0, ToMove("e1f1"), HASH_UPPER, 0);
        const uint64_t word = *c.busy ? BusyMoves::Word(pos.code, ToMove(c.busy)) : 0;
        if (word) busyMoves.Mark(word);
        tree->InitSearch(&pos, &replist, 0, 0, 0, 0, 0, 0);
        tree->iterDepth = 1;
        tree->shareWork = c.share;
        tree->nodes = tree->qnodes = 0;
        for (int d = 0; d < SearchTree::MAX_DEFERRED; ++d) tree->deferred[1][d] = NOMOVE;
        Move line[MAX_PLY] = {};
        const int score = tree->search(1, c.depth, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_PV, 0, 1, line);
        // A node that marks takes its marks back, and a move it has searched itself is no longer busy; else
        // the other thread's mark stays.
        const bool marking = c.share && c.depth >= BusyMoves::MIN_DEPTH;
        EXPECT_EQ(busyMoves.Marked(), word && !marking ? 1 : 0);
        if (word) busyMoves.Unmark(word);
        return Outcome{uint64_t{tree->nodes} + tree->qnodes, score, line[0]};
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.busy) + " depth " + std::to_string(c.depth) + (c.share ? " shared" : ""));
        const Outcome free = run({"", c.depth, c.share, false});
        const Outcome got = run(c);
        EXPECT_EQ(Text(got.move), "d2d5");
        EXPECT_EQ(got.score, free.score);
        EXPECT_EQ(Text(tree->deferred[1][0]), c.waits ? "d2d5" : "none");
        // Searched last, the capture no longer raises alpha early: the other moves cost more.
        if (c.waits)
            EXPECT_GT(got.nodes, free.nodes);
        else
            EXPECT_EQ(got.nodes, free.nodes);
    }
}
