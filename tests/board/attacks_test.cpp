// Check codes, attack words, pseudo-legality and checking moves on small fixtures; the repetition list.
#include <gtest/gtest.h>

#include "board/position.h"
#include "board/replist.h"

namespace {

class AttacksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitBitBoards(); }
    static Move Code(const Position& p, const char* text) {
        Move m = 0;
        p.StringLongToMove(text, &m);
        return m;
    }
};

TEST_F(AttacksTest, CheckCodes) {
    struct Case { const char* fen; int colour; int code; } cases[] = {
        {"4k3/8/8/8/8/8/3p4/4K3 w - -", WHITE, 1},
        {"4k3/8/8/8/8/3n4/8/4K3 w - -", WHITE, 2},
        {"4k3/8/8/8/8/3n4/8/r3K3 w - -", WHITE, 2},  // double check: the knight is found first
        {"4k3/8/8/8/8/8/8/r3K3 w - -", WHITE, 3},
        {"4k3/8/8/8/8/8/8/4K2q w - -", WHITE, 4},
        {"4k3/8/8/8/8/8/8/4K3 b - -", BLACK, 0},
        {"4k3/8/8/8/8/8/5b2/4K3 w - -", WHITE, 6},
        {"4k3/8/8/8/8/8/8/4K3 w - -", WHITE, 0},
        {"4k3/8/8/8/8/8/4P3/4K2q w - -", WHITE, 4},
        {"4k3/4r3/8/8/8/8/4P3/4K3 w - -", WHITE, 0},  // blocked
        {"4k3/8/8/8/1b6/8/8/4K3 w - -", WHITE, 6},
        {"4k3/8/8/8/8/8/8/B3K3 b - -", BLACK, 0},
        {"7k/8/8/8/8/8/8/B3K3 b - -", BLACK, 5},
        {"4k3/8/8/8/8/8/8/4K3 w - -", BLACK, 0},
        {"K7/8/8/8/8/8/8/k6Q b - -", BLACK, 4},
        {"4k3/8/8/8/8/8/8/R3K3 b - -", BLACK, 0},
        {"r3k3/8/8/8/8/8/8/4K3 b - -", BLACK, 0},
    };
    for (const auto& c : cases) {
        Position p;
        ASSERT_EQ(p.SetPosition(c.fen), 0) << c.fen;
        EXPECT_EQ(p.InCheck(c.colour), c.code) << c.fen;
    }
}

TEST_F(AttacksTest, AttackWords) {
    Position p("4k3/8/8/8/8/2B5/1Q6/4K3 w - -");
    EXPECT_EQ(p.Attacks(36, WHITE), 0x202);  // e5: bishop c3 with the queen behind it
    ASSERT_EQ(p.SetPosition("7k/8/8/8/8/8/4R3/4Q1K1 w - -"), 0);
    EXPECT_EQ(p.Attacks(60, WHITE), 0x22);  // e8: rook e2, queen e1 behind
    ASSERT_EQ(p.SetPosition("7k/8/8/8/8/8/4Q3/4R1K1 w - -"), 0);
    EXPECT_EQ(p.Attacks(60, WHITE), 0x2);
    ASSERT_EQ(p.SetPosition("7k/8/8/3P1P2/8/8/8/6K1 w - -"), 0);
    EXPECT_EQ(p.Attacks(44, WHITE), 0x8000);  // e6: two pawns
    ASSERT_EQ(p.SetPosition("7k/8/8/8/8/2N5/8/2N1K3 w - -"), 0);
    EXPECT_EQ(p.Attacks(12, WHITE), 0x401);  // e2: two knights and the king
}

TEST_F(AttacksTest, PseudoLegality) {
    Position p("4k3/P7/8/8/8/8/8/4K3 w - -");
    EXPECT_TRUE(p.IsPseudoLegal(Code(p, "a7a8q")));
    EXPECT_FALSE(p.IsPseudoLegal(static_cast<Move>((56 << 8) | p.board[48])));  // plain a7a8
    Position d("4k3/8/8/8/8/4N3/4P3/4K3 w - -");
    EXPECT_FALSE(d.IsPseudoLegal(Code(d, "e2e4")));
    EXPECT_FALSE(d.IsPseudoLegal(Code(d, "e2e3")));
    Position q("4k3/8/8/8/8/8/8/R3K3 w Q -");
    EXPECT_TRUE(q.IsPseudoLegal(CASTLE_QUEENSIDE));
    EXPECT_FALSE(q.IsPseudoLegal(CASTLE_KINGSIDE));
    // Codes of no defined form are refused: destination bytes off the board, castling with a destination,
    // an en-passant code without en-passant square, promotion to a king.
    Position s;
    for (Move m : {Move(0x4C0C), Move(0x1C40), Move(0x142C), Move(0x3030 | 0x1C00), Move(0xFF0C)})
        EXPECT_FALSE(s.IsPseudoLegal(m)) << m;
}

TEST_F(AttacksTest, CheckingMoves) {
    Position n("8/8/4k3/8/8/8/3N4/4K3 w - -");
    EXPECT_TRUE(n.IsMoveChecking(Code(n, "d2f4")));
    Position pawn("8/8/8/2k5/8/3P4/8/4K3 w - -");
    EXPECT_TRUE(pawn.IsMoveChecking(Code(pawn, "d3d4")));
    Position pawn2("8/8/8/8/8/2kP4/8/4K3 w - -");
    EXPECT_FALSE(pawn2.IsMoveChecking(Code(pawn2, "d3d4")));
    Position r("4k3/8/8/8/8/8/8/R3K3 w - -");
    EXPECT_TRUE(r.IsMoveChecking(Code(r, "a1a8")));
    EXPECT_FALSE(r.IsMoveChecking(Code(r, "a1a7")));
    Position q("4k3/8/8/8/8/8/2Q5/4K3 w - -");
    EXPECT_TRUE(q.IsMoveChecking(Code(q, "c2c6")));
    EXPECT_TRUE(q.IsMoveChecking(Code(q, "c2e4")));
    EXPECT_FALSE(q.IsMoveChecking(Code(q, "c2c3")));
}

TEST(RepListTest, RepetitionAndDoubles) {
    RepList r;
    r.Add(1, 1);
    r.Add(2, 0);
    r.Add(1, 0);
    EXPECT_EQ(r.CheckDouble(1), 2);
    EXPECT_EQ(r.Repetition(1), 2);
    r.RemoveLast();
    EXPECT_EQ(r.CheckDouble(2), 1);
    r.Add(3, 4);  // barrier: nothing before it counts, the barrier itself does
    r.Add(1, 0);
    EXPECT_EQ(r.Repetition(1), 1);
    EXPECT_EQ(r.Repetition(3), 1);
    RepList e;
    e.TryRemoveLast();
    EXPECT_EQ(e.count, 0);
    // A full list keeps counting without writing past its end.
    RepList full;
    for (int i = 0; i < RepList::CAPACITY + 10; ++i) full.Add(7, 0);
    EXPECT_EQ(full.count, RepList::CAPACITY + 10);
    EXPECT_EQ(full.Repetition(7), RepList::CAPACITY);
}

}  // namespace
