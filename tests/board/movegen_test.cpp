// Generation order, evasions, the agreement of the generators with IsPseudoLegal, and make/undo round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/position.h"
#include "common/chess_util.h"

namespace {

// Checks the move generators, make and undo against move lists written out by hand and against
// each other. The small fixtures fix the order of generated moves by comparing coordinate text.
// The larger tests walk recorded games and seeded random games and compare two independent routes
// to the same answer: generation against a test of each possible code, evasions against filtered
// ordinary moves, updated keys against keys set up from a FEN. The tests share no state beyond the
// board tables, which must be initialised before a position is used.
class MoveGenTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of the suite, so the tables are ready before any test
    // builds a Position.
    static void SetUpTestSuite() { InitBitBoards(); }
    // The position must be the one the list was generated from: a code holds a piece slot and a
    // destination, so the origin square can only be looked up there.
    static std::vector<std::string> Texts(const Position& p, const Move* list, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            // Zeroed anew for each move, because MoveToStringLong leaves the buffer untouched for
            // NOMOVE; such an entry then shows as an empty string and not as the previous move's
            // text.
            char buf[8] = {};
            p.MoveToStringLong(list[i], buf);
            out.push_back(buf);
        }
        return out;
    }
};

TEST_F(MoveGenTest, InitialPositionOrder) {
    Position p;
    Move list[MAX_MOVES];
    EXPECT_EQ(p.CaptureMoves(list), 0);
    // Pawn slots 8 to 15 come first, each with its single step before its double step, then the
    // knights in slots 3 and 4. The other pieces are blocked in.
    const int n = p.NonCaptureMoves(list);
    const std::vector<std::string> expected = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                               "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                               "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
    EXPECT_EQ(Texts(p, list, n), expected);
}

TEST_F(MoveGenTest, PromotionOrder) {
    Position p("5r2/4P3/8/8/8/8/k7/4K3 w - -");
    Move list[MAX_MOVES];
    // Quiet promotions belong to the capture list too: e8 is empty, yet the four e7e8 moves appear
    // here, ahead of those that take on f8. The pieces come in the order queen, knight, rook,
    // bishop.
    const int n = p.CaptureMoves(list);
    const std::vector<std::string> expected = {"e7e8q", "e7e8n", "e7e8r", "e7e8b",
                                               "e7f8q", "e7f8n", "e7f8r", "e7f8b"};
    EXPECT_EQ(Texts(p, list, n), expected);
}

TEST_F(MoveGenTest, SliderAndKingOrder) {
    // Queen walks: west, east, south, north, then north-west, south-east, north-east, south-west.
    Position p("4k3/8/8/8/8/8/1p6/Q3K3 w - -");
    Move list[MAX_MOVES];
    int n = p.CaptureMoves(list);
    EXPECT_EQ(Texts(p, list, n), std::vector<std::string>({"a1b2"}));
    // The pawn on b2 closes the diagonal, so the queen has only the squares east and north of a1
    // here; the capture on b2 must not show up a second time.
    n = p.NonCaptureMoves(list);
    const std::vector<std::string> expected = {"a1b1", "a1c1", "a1d1", "a1a2", "a1a3", "a1a4", "a1a5",
                                               "a1a6", "a1a7", "a1a8", "e1e2", "e1f2", "e1d2", "e1f1", "e1d1"};
    EXPECT_EQ(Texts(p, list, n), expected);
}

TEST_F(MoveGenTest, EnPassantNeverWraps) {
    // With a1 as 0, the white pawn on h4 is square 31 and the black pawn on a5 is square 32. They
    // are neighbours by number but not on the board, so a test for plus or minus one without a
    // file check would give a false capture.
    Position p("4k3/8/8/p7/7P/8/8/4K3 b - h3");
    Move list[MAX_MOVES];
    EXPECT_EQ(p.CaptureMoves(list), 0);
    Position q("4k3/8/8/8/Pp6/8/8/4K3 b - a3");
    const int n = q.CaptureMoves(list);
    EXPECT_EQ(Texts(q, list, n), std::vector<std::string>({"b4a3"}));
}

TEST_F(MoveGenTest, CastlingIntoAttackIsGeneratedThroughAttackIsNot) {
    Move list[MAX_MOVES];
    Position g("4k3/8/8/8/8/8/6r1/4K2R w K -");  // g1 attacked only
    std::vector<std::string> t = Texts(g, list, g.NonCaptureMoves(list));
    // A king that would land on an attacked square is left for the later legality test, just as
    // with other king moves. Only the crossed square f1 is examined during generation.
    EXPECT_NE(std::find(t.begin(), t.end(), "e1g1"), t.end());
    EXPECT_TRUE(g.IsPseudoLegal(CASTLE_KINGSIDE));
    Position f("4k3/8/8/8/8/8/5r2/4K2R w K -");  // f1 attacked
    t = Texts(f, list, f.NonCaptureMoves(list));
    EXPECT_EQ(std::find(t.begin(), t.end(), "e1g1"), t.end());
    EXPECT_FALSE(f.IsPseudoLegal(CASTLE_KINGSIDE));
    Position b("4k3/8/8/8/8/8/1r6/R3K3 w Q -");  // b1 attacked: still allowed
    // The king crosses d1 and lands on c1; only the rook passes b1, so an attack there does not
    // matter.
    EXPECT_TRUE(b.IsPseudoLegal(CASTLE_QUEENSIDE));
}

TEST_F(MoveGenTest, PromotedPieceMovesAfterTheStandardSlots) {
    Position p("4k3/8/8/8/8/8/8/QN2K2Q w - -");  // the h1 queen lives in an extra slot
    // The a1 queen takes the standard queen slot 7. There are no pawns, so the second queen goes
    // to slot 8, the first of the pawn slots.
    EXPECT_EQ(p.wtype[8], QUEEN);
    Move list[MAX_MOVES];
    const int n = p.NonCaptureMoves(list);
    // Starting firstExtra at n makes the last check fail if no move of the extra queen is found.
    // King moves, slot 0, count for neither side of the comparison.
    int lastStandard = -1, firstExtra = n;
    for (int i = 0; i < n; ++i) {
        const int slot = SlotOf(list[i]);
        if (IsPlainMove(list[i]) && slot >= 1 && slot <= 7) lastStandard = i;
        if (IsPlainMove(list[i]) && slot >= 8) firstExtra = std::min(firstExtra, i);
    }
    EXPECT_LT(lastStandard, firstExtra);
    EXPECT_LT(firstExtra, n);
}

TEST_F(MoveGenTest, KnightCheckAllowsOnlyKingQuietMoves) {
    Position p("4k3/8/8/8/8/3n4/8/4K2R w K -");
    ASSERT_EQ(p.InCheck(WHITE), 2);
    Move list[MAX_MOVES];
    // A knight's check cannot be blocked, so a quiet answer has to move the king. Taking the
    // knight is a matter for the capture list.
    const int n = p.OutOfCheckNonCaptures(list, 2);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(IsKingMove(list[i]));
}

// The generators and IsPseudoLegal agree exactly on every position of the real games and of random walks:
// every code accepted by IsPseudoLegal is generated, and every generated code is accepted.
TEST_F(MoveGenTest, GeneratorsAgreeWithPseudoLegality) {
    int checked = 0;
    auto check = [&](Position& pos) {
        Move list[MAX_MOVES];
        const int nc = pos.CaptureMoves(list);
        const int n = nc + pos.NonCaptureMoves(list + nc);
        std::set<Move> generated(list, list + n);
        // A set drops duplicates, so equal sizes prove that no move was generated twice. The count
        // comparison at the end relies on this.
        EXPECT_EQ(generated.size(), static_cast<size_t>(n)) << testutil::ToFen(pos);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(pos.IsPseudoLegal(list[i])) << testutil::ToFen(pos) << " " << list[i];
        int accepted = 0;
        // Goes through the whole 16-bit range, including codes of no defined form, so a malformed
        // code that slips through is found as well.
        for (int code = 0; code < 65536; ++code)
            if (pos.IsPseudoLegal(static_cast<Move>(code))) {
                ++accepted;
                EXPECT_TRUE(generated.count(static_cast<Move>(code))) << testutil::ToFen(pos) << " code " << code;
            }
        EXPECT_EQ(accepted, n);
        ++checked;
    };
    int visited = 0;
    testutil::ForEachGamePosition([&](Position& pos) {
        // Takes positions 0, 23, 46 and so on, since each check costs 65536 calls of
        // IsPseudoLegal.
        if (visited++ % 23 == 0) check(pos);
    });
    Position crowded("1rrQ2q1/5Qpk/QnQ2pRp/5Q2/pQp4Q/KpNpQ2b/pR5Q/1bNB1Bn1 w - -");
    // White has nine queens and sixteen men here, so every slot is in use and the pawn slots hold
    // queens.
    check(crowded);
    Position queens("QQQQQQQQ/QQQQQQQ1/8/8/8/8/8/k6K w - -");
    check(queens);
    EXPECT_GT(checked, 250);
}

// In check, the evasion lists hold every legal move.
TEST_F(MoveGenTest, EvasionsKeepEveryLegalMove) {
    std::mt19937 rng(7);
    int inCheck = 0;
    for (int game = 0; game < 300; ++game) {
        Position pos;
        for (int ply = 0; ply < 120; ++ply) {
            const int c = pos.InCheck(pos.side);
            if (c) {
                ++inCheck;
                Move all[MAX_MOVES];
                const int nc = pos.CaptureMoves(all);
                const int n = nc + pos.NonCaptureMoves(all + nc);
                Move ev[MAX_MOVES];
                // Passing the check code selects the evasion generators; the list above came from
                // the ordinary ones and serves as the reference.
                const int ne = pos.AllMoves(ev, c);
                std::set<Move> evasions(ev, ev + ne);
                for (int i = 0; i < n; ++i) {
                    // The test runs one way only: a legal move missing from the evasions fails,
                    // while an evasion that leaves the king attacked is allowed.
                    if (pos.KeepsKingSafe(all[i])) {
                        EXPECT_TRUE(evasions.count(all[i])) << testutil::ToFen(pos) << " " << all[i];
                    }
                }
            }
            auto legal = testutil::LegalMoves(pos);
            if (legal.empty()) break;
            MoveStruct r;
            r.move = legal[rng() % legal.size()];
            pos.MakeMove(r);
        }
    }
    EXPECT_GT(inCheck, 100);
}

// After every move the incremental keys equal the keys computed from scratch for the same position,
// and undoing the whole game restores every field exactly.
TEST_F(MoveGenTest, MakeUndoRoundTripsOverRealAndRandomGames) {
    // An ASSERT inside a lambda returns from the lambda alone, so after a failure the loops below
    // still go on to the next game.
    auto play = [](std::vector<Move> moves, Position start, bool everyMoveKey) {
        Position pos = start;
        std::vector<MoveStruct> records;
        std::vector<Position> states;
        for (Move m : moves) {
            states.push_back(pos);
            // The key after each generated move, computed without making it, is the key making it gives.
            Move all[MAX_MOVES];
            // AllMoves can include moves that leave the own king attacked; their keys and their
            // undo are tested as well.
            const int n = everyMoveKey ? pos.AllMoves(all, pos.InCheck(pos.side)) : 0;
            for (int i = 0; i < n; ++i) {
                MoveStruct t;
                t.move = all[i];
                // Both predictions must be taken before MakeMove changes the position they start
                // from.
                const uint64_t expected = pos.KeyAfter(all[i]);
                const uint32_t expectedPawns = pos.PawnKeyAfter(all[i]);
                pos.MakeMove(t);
                ASSERT_EQ(pos.code, expected) << testutil::ToFen(states.back()) << " move " << all[i];
                ASSERT_EQ(pos.pawncode, expectedPawns) << testutil::ToFen(states.back()) << " move " << all[i];
                pos.UndoMove(t);
            }
            MoveStruct r;
            r.move = m;
            pos.MakeMove(r);
            records.push_back(r);
            ASSERT_TRUE(pos.IsConsistent()) << testutil::ToFen(pos);
            Position fresh;
            // Only keys and counts are compared with the fresh set-up, because it hands out slots
            // anew and a piece may sit in a different one than in the played position.
            ASSERT_EQ(fresh.SetPosition(testutil::ToFen(pos).c_str()), 0) << testutil::ToFen(pos);
            ASSERT_EQ(pos.code, fresh.code) << testutil::ToFen(pos);
            ASSERT_EQ(pos.pawncode, fresh.pawncode) << testutil::ToFen(pos);
            ASSERT_EQ(pos.wmaterial, fresh.wmaterial);
            ASSERT_EQ(pos.bpmaterial, fresh.bpmaterial);
        }
        // Undo runs from the last move back, as each record fits only the position its own move
        // produced; states[i] is the position before move i.
        for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) {
            pos.UndoMove(records[i]);
            ASSERT_TRUE(pos.SameState(states[i])) << "undo of move " << i;
        }
    };
    int games = 0;
    for (const auto& game : testutil::RealGames()) {
        Position pos;
        std::vector<Move> moves;
        for (const auto& san : game) {
            // Standard notation can be read only in the position where the move is played, so the
            // game is played once here to collect codes and then again in play.
            Move m = testutil::SanToMove(pos, san);
            ASSERT_NE(m, NOMOVE) << san << " in " << testutil::ToFen(pos);
            MoveStruct r;
            r.move = m;
            pos.MakeMove(r);
            moves.push_back(m);
        }
        play(moves, Position(), true);
        ++games;
    }
    EXPECT_EQ(games, 60);
    std::mt19937 rng(11);
    for (int g = 0; g < 200; ++g) {
        Position pos;
        std::vector<Move> moves;
        for (int ply = 0; ply < 200; ++ply) {
            auto legal = testutil::LegalMoves(pos);
            if (legal.empty()) break;
            MoveStruct r;
            r.move = legal[rng() % legal.size()];
            pos.MakeMove(r);
            moves.push_back(r.move);
        }
        // Every tenth random game also tests the key of each generated move, which costs far more
        // than playing the game.
        play(moves, Position(), g % 10 == 0);
    }
}

// The invariant check finds each kind of damage that a faulty make or undo could leave.
TEST_F(MoveGenTest, ConsistencyCheckFindsDamagedBoards) {
    const Position good("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq -");
    // The undamaged board has to pass first, or the refusals below would prove nothing.
    ASSERT_TRUE(good.IsConsistent());
    struct Damage {
        const char* what;
        void (*apply)(Position&);
    };
    // Each entry spoils one thing and leaves the rest as it was. Square 27 is d4, where a white
    // pawn stands, so the stray bit claims it for Black too; 33 is the empty b5; 44 is e6, while
    // the black queen stands on d7. The last two alter castle or side but not code, so they are
    // found only if the key is compared with those fields.
    const Damage damages[] = {
        {"piece bit missing", [](Position& p) { p.wpieces[0] ^= squaremask[p.wsquare[SLOT_QUEEN]]; }},
        {"type set wrong", [](Position& p) { p.bpieces[KNIGHT] ^= squaremask[p.bsquare[SLOT_KNIGHT]]; }},
        {"reversed copy stale", [](Position& p) { p.wpiecesrev[PAWN] ^= squaremaskrev[12]; }},
        {"stray bit", [](Position& p) { p.bpieces[0] |= squaremask[27]; }},
        {"board slot wrong", [](Position& p) { p.board[p.wsquare[SLOT_KING]] = SLOT_QUEEN; }},
        {"empty square marked", [](Position& p) { p.board[33] = 3; }},
        {"slot square moved", [](Position& p) { p.bsquare[SLOT_QUEEN] = 44; }},
        {"material", [](Position& p) { p.wmaterial += 3; }},
        {"pawn count", [](Position& p) { --p.bpmaterial; }},
        {"key", [](Position& p) { p.code ^= 1; }},
        {"pawn key", [](Position& p) { p.pawncode ^= 1; }},
        {"castling key", [](Position& p) { p.castle &= ~WHITE_KINGSIDE; }},
        {"side key", [](Position& p) { p.side ^= 1; }},
    };
    for (const Damage& d : damages) {
        // A new copy for each entry keeps one kind of damage from hiding another.
        Position p = good;
        d.apply(p);
        EXPECT_FALSE(p.IsConsistent()) << d.what;
    }
}

TEST_F(MoveGenTest, MakeMoveFlagsAndRights) {
    // In the flags 1 marks a capture, en passant included, 4 a pawn move, 8 castling and 16 a
    // change of rights. So b7a8q gives 128 + 16 + 4 + 1 = 149, the 128 coming with the queen
    // promotion. Rights are 1 and 2 for White's king and queen side, 4 and 8 for Black's: a1a8
    // removes 2 and 8 from 15, leaving 5.
    struct Case {
        const char* fen;
        const char* move;
        int flags;
        int castleAfter;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "e2e4", 4, 15},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1e2", 16, 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", 17, 1 | 4},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 24, 12},
        {"r3k3/1P6/8/8/8/8/8/4K3 w q -", "b7a8q", 149, 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 5, 0},
        {"4k3/8/8/8/8/8/8/4K1N1 w - -", "g1f3", 0, 0},
    };
    for (const auto& c : cases) {
        Position p(c.fen);
        MoveStruct r;
        ASSERT_EQ(p.StringLongToMove(c.move, &r.move), 0);
        ASSERT_TRUE(p.IsPseudoLegal(r.move)) << c.fen << " " << c.move;
        EXPECT_EQ(p.MakeMove(r), c.flags) << c.fen << " " << c.move;
        EXPECT_EQ(p.castle, c.castleAfter) << c.fen << " " << c.move;
    }
    // A double step beside no enemy pawn sets no en-passant square; one beside an enemy pawn does.
    Position a("4k3/8/8/8/8/7p/P7/4K3 w - -");
    MoveStruct r;
    a.StringLongToMove("a2a4", &r.move);
    a.MakeMove(r);
    // The black pawn on h3 is square 23 and a4 is 24, so this also shows that neighbours by number
    // across the board edge do not count.
    EXPECT_EQ(a.ep, 0);
    Position b("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
    b.StringLongToMove("d7d5", &r.move);
    b.MakeMove(r);
    // The field holds the square of the pawn that moved, d5 = 35, not the square it passed over.
    EXPECT_EQ(b.ep, 35);
    // A null move clears the en-passant square; restoring ep, code and side gives the old state back.
    const Position before = b;
    MoveStruct n;
    b.MakeNullMove(n);
    EXPECT_EQ(b.ep, 0);
    // MakeNullMove saved the old en-passant square and key in n, while the side to move is simply
    // flipped back.
    b.ep = n.ep;
    b.code = n.code;
    b.side ^= 1;
    EXPECT_TRUE(b.SameState(before));
}

}  // namespace
