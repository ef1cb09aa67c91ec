// Node-search rules seen from outside: the extensions through the depth a node stores, and the conditions of
// the null move through its terminator and its stored bound.
#include "search_fixture.h"

class NodeRulesTest : public SearchTest {
protected:
    // Runs the node search on the current position at the given ply with cleared ply records; returns the
    // table entry the node left for its own position.
    HashEntry* SearchNode(int ply, int depth, int alpha, int beta, int flags, Move* line) {
        tree->InitSearch(&pos, &replist, 0, 0, 0, 0, 0, 0);
        tree->iterDepth = 1;
        for (int p = 0; p < ply; ++p) tree->plies[p] = PlyInfo{};
        for (int p = 0; p < ply; ++p) tree->plies[p] = setPlies[p];
        result = tree->search(pos.side == WHITE ? 1 : -1, depth, alpha, beta, flags, 0, ply, line);
        return hashTable->GetPosition(static_cast<uint32_t>(pos.code), static_cast<uint32_t>(pos.code >> 32), 0);
    }
    PlyInfo setPlies[MAX_PLY] = {};
    int result = 0;
};

TEST_F(NodeRulesTest, CheckExtensionBelowPly32) {
    Setup("4k3/8/8/8/8/8/3PP3/r3K3 w - -");  // White in check from the rook
    Move line[MAX_PLY];
    HashEntry* e = SearchNode(31, 2, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_EXT, line);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryDepth(e), 3);
    hashTable->ResetHash();
    e = SearchNode(32, 2, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_EXT, line);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryDepth(e), 2);
    // The check extension does not depend on SEARCH_EXT.
    hashTable->ResetHash();
    e = SearchNode(5, 2, -INFINITE_SCORE, INFINITE_SCORE, 0, line);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryDepth(e), 3);
}

TEST_F(NodeRulesTest, PassedPawnExtension) {
    Move line[MAX_PLY];
    // White has just pushed the c-pawn to c6; no black pawn on the b-, c- or d-file ahead of it; Black has a
    // rook (5 units): the node is extended.
    Setup("4k3/7p/2P5/8/8/8/r7/4K2R b - -");
    setPlies[4].flags = MF_PAWN;
    setPlies[4].move = static_cast<Move>((42 << 8) | 8);  // a pawn move to c6
    HashEntry* e = SearchNode(5, 2, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_EXT, line);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryDepth(e), 3);
    // Without SEARCH_EXT, or with a black pawn in front, or with more than 10 units for Black: no extension.
    hashTable->ResetHash();
    e = SearchNode(5, 2, -INFINITE_SCORE, INFINITE_SCORE, 0, line);
    EXPECT_EQ(EntryDepth(e), 2);
    Setup("4k3/2p4p/2P5/8/8/8/r7/4K2R b - -");
    hashTable->ResetHash();
    e = SearchNode(5, 2, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_EXT, line);
    EXPECT_EQ(EntryDepth(e), 2);
    Setup("4k3/7p/2P5/8/8/8/rr6/4K2R b - -");
    hashTable->ResetHash();
    e = SearchNode(5, 2, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_EXT, line);
    EXPECT_EQ(EntryDepth(e), 2);
    // The same for White after a black pawn reached rank 4 or lower.
    Setup("r3k3/8/8/8/8/2p5/7P/4K2R w - -");
    setPlies[4].move = static_cast<Move>((18 << 8) | 8);  // a pawn move to c3
    hashTable->ResetHash();
    e = SearchNode(5, 2, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_EXT, line);
    EXPECT_EQ(EntryDepth(e), 3);
}

TEST_F(NodeRulesTest, RecaptureExtension) {
    Move line[MAX_PLY];
    // Material is level, a knight was taken at ply 3 and a knight retaken at ply 4, ply 2 captured nothing.
    Setup("4k3/8/8/3r4/8/8/3R4/4K3 w - -");
    setPlies[3].flags = MF_CAPTURE;
    setPlies[3].captured = 3;
    setPlies[4].flags = MF_CAPTURE;
    setPlies[4].captured = 3;
    HashEntry* e = SearchNode(5, 2, -100, 100, SEARCH_EXT, line);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryDepth(e), 3);
    // Unequal captured values, a capture two plies before, or a balance 200 away from alpha: no extension.
    setPlies[4].captured = 5;
    hashTable->ResetHash();
    EXPECT_EQ(EntryDepth(SearchNode(5, 2, -100, 100, SEARCH_EXT, line)), 2);
    setPlies[4].captured = 3;
    setPlies[2].flags = MF_CAPTURE;
    hashTable->ResetHash();
    EXPECT_EQ(EntryDepth(SearchNode(5, 2, -100, 100, SEARCH_EXT, line)), 2);
    setPlies[2].flags = 0;
    hashTable->ResetHash();
    EXPECT_EQ(EntryDepth(SearchNode(5, 2, -200, 100, SEARCH_EXT, line)), 2);
    hashTable->ResetHash();
    EXPECT_EQ(EntryDepth(SearchNode(5, 2, -199, 100, SEARCH_EXT, line)), 3);
}

TEST_F(NodeRulesTest, NullMoveConditions) {
    Move line[MAX_PLY];
    // Far ahead with a queen and a rook: the null move fails high, stored as a lower bound without a move.
    Setup("4k3/8/8/8/8/8/8/QR2K3 w - -");
    line[0] = 0x1111;
    HashEntry* e = SearchNode(3, 4, -100, -99, SEARCH_EXT, line);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(line[0], Terminator(LINE_NULL));
    EXPECT_EQ(EntryType(e), HASH_LOWER);
    EXPECT_EQ(EntryMove(e), NOMOVE);
    EXPECT_EQ(EntryDepth(e), 4);
    EXPECT_GE(result, -99);
    // Not right after another null move, not with a full window, not with 9 units or less.
    const struct {
        const char* fen;
        bool afterNull;
        int beta;
    } cases[] = {{"4k3/8/8/8/8/8/8/QR2K3 w - -", true, -99},
                 {"4k3/8/8/8/8/8/8/QR2K3 w - -", false, INFINITE_SCORE},
                 {"4k3/8/8/8/8/8/P7/1R1BK3 w - -", false, -99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Setup(c.fen);
        setPlies[2].flags = c.afterNull ? 0x40 : 0;
        hashTable->ResetHash();
        line[0] = 0x1111;
        e = SearchNode(3, 4, c.beta == INFINITE_SCORE ? -INFINITE_SCORE : -100, c.beta, SEARCH_EXT, line);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(line[0], Terminator(LINE_NULL));
        EXPECT_FALSE(IsNoMove(EntryMove(e)));  // a real move refuted or proved the bound
    }
    setPlies[2].flags = 0;
    // Ten units are enough.
    Setup("4k3/8/8/8/8/8/PP6/1R1BK3 w - -");
    hashTable->ResetHash();
    line[0] = 0x1111;
    SearchNode(3, 4, -100, -99, SEARCH_EXT, line);
    EXPECT_EQ(line[0], Terminator(LINE_NULL));
    // In check: no null move.
    Setup("4k3/8/8/8/8/8/8/QR2K2r w - -");
    hashTable->ResetHash();
    line[0] = 0x1111;
    SearchNode(3, 4, -100, -99, SEARCH_EXT, line);
    EXPECT_NE(line[0], Terminator(LINE_NULL));
}
