// Move codes and their text: coordinate notation out and in, standard notation in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "board/position.h"
#include "common/chess_util.h"

namespace {

// Checks the conversion between move codes and text: coordinate notation in both directions,
// standard notation only as input. The helpers Long and Text wrap the two coordinate calls, and
// the position supplies what the text leaves out, such as the mover's slot, the side that castles
// and whether a pawn move is en passant.
class MoveTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitBitBoards(); }
    static Move Long(const Position& p, const char* text) {
        Move m = 0;
        EXPECT_EQ(p.StringLongToMove(text, &m), 0);
        return m;
    }
    static std::string Text(const Position& p, Move m) {
        // The preset text shows whether MoveToStringLong wrote anything at all.
        char buf[8] = "unset";
        p.MoveToStringLong(m, buf);
        return buf;
    }
};

TEST_F(MoveTextTest, CoordinateTextRoundTrip) {
    Position p;
    EXPECT_EQ(Long(p, "e2e4"), 0x1C0C);
    EXPECT_EQ(Long(p, "g1f3"), 0x1504);
    EXPECT_EQ(Text(p, 0x1C0C), "e2e4");
    EXPECT_EQ(Text(p, NOMOVE), "unset");  // no move leaves the buffer untouched

    Position c("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    EXPECT_EQ(Long(c, "e1g1"), CASTLE_KINGSIDE);
    EXPECT_EQ(Long(c, "e1c1"), CASTLE_QUEENSIDE);
    EXPECT_EQ(Text(c, CASTLE_KINGSIDE), "e1g1");
    Position cb("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
    EXPECT_EQ(Text(cb, CASTLE_KINGSIDE), "e8g8");
    EXPECT_EQ(Long(cb, "e8c8"), CASTLE_QUEENSIDE);
    // The white king's castling text means nothing with Black to move.
    EXPECT_FALSE(cb.IsPseudoLegal(Long(cb, "e1g1")));

    Position pr("8/4P3/8/8/8/8/k7/4K3 w - -");
    const Move q = Long(pr, "e7e8q");
    EXPECT_EQ(MoveLow(q), 0xD0 + pr.board[52]);
    EXPECT_EQ(Text(pr, q), "e7e8q");
    EXPECT_EQ(MoveLow(Long(pr, "e7e8Q")), pr.board[52]);  // upper case is no promotion letter

    Position ep("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    const Move epm = Long(ep, "d4e3");
    EXPECT_EQ(epm & 0x20, 0x20);
    EXPECT_EQ(Text(ep, epm), "d4e3");
    EXPECT_TRUE(ep.IsPseudoLegal(epm));
}

TEST_F(MoveTextTest, TextWithoutOwnPieceIsNeverPseudoLegal) {
    Position p;
    // The return value is ignored on purpose: whatever code is left in m must be refused. If m
    // stays 0, it means slot 0 to square 0, the king from e1 to a1. e1e2 does name an own piece,
    // but its target holds an own pawn.
    for (const char* t : {"e7e5", "e4e5", "a3a4", "h8h1", "e1e2", "zz", "e2", ""}) {
        Move m = 0;
        p.StringLongToMove(t, &m);
        EXPECT_FALSE(p.IsPseudoLegal(m)) << t;
    }
}

TEST_F(MoveTextTest, StandardNotation) {
    Position p;
    for (const char* t : {"Nf3", "Ng1f3", "Ngf3", "N1f3", "Nxf3+"}) {
        Move m = 0;
        EXPECT_EQ(p.StringStandardToMove(t, &m), 0) << t;
        EXPECT_EQ(m, 0x1504) << t;
    }
    Move m = 0;
    EXPECT_EQ(p.StringStandardToMove("", &m), -3);
    EXPECT_EQ(p.StringStandardToMove("Nf3!", &m), -1);
    EXPECT_EQ(p.StringStandardToMove("O-O", &m), 1);

    Position ep("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    for (const char* t : {"de3", "dxe3"}) {
        EXPECT_EQ(ep.StringStandardToMove(t, &m), 0);
        EXPECT_TRUE(IsEnPassant(m));
        EXPECT_EQ(SlotOf(m), ep.board[27]);
        EXPECT_EQ(MoveTo(m), 20);
    }
    Position pr("3r4/4P3/8/8/8/8/k7/4K3 w - -");
    Move first = 0;
    ASSERT_EQ(pr.StringStandardToMove("exd8=Q", &first), 0);
    for (const char* t : {"exd8Q", "ed8=Q", "ed8Q"}) {
        EXPECT_EQ(pr.StringStandardToMove(t, &m), 0) << t;
        EXPECT_EQ(m, first) << t;
    }
    Position c("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    EXPECT_EQ(c.StringStandardToMove("O-O+", &m), 0);
    EXPECT_EQ(m, CASTLE_KINGSIDE);
    EXPECT_EQ(c.StringStandardToMove("0-0-0", &m), 0);
    EXPECT_EQ(m, CASTLE_QUEENSIDE);
}

// Every move of the real games, written back as text and read again, is the same code.
TEST_F(MoveTextTest, RealGamesRoundTrip) {
    int moves = 0;
    testutil::ForEachGamePosition([&](Position& pos) {
        // Goes through all legal moves of each position, not just the one played, which is how the
        // count passes 100000.
        for (Move m : testutil::LegalMoves(pos)) {
            char buf[8];
            pos.MoveToStringLong(m, buf);
            Move back = 0;
            pos.StringLongToMove(buf, &back);
            EXPECT_EQ(back, m) << buf << " in " << testutil::ToFen(pos);
            ++moves;
        }
    });
    EXPECT_GT(moves, 100000);
}

// Text to a legal move agrees with generating the legal moves and comparing their text: every legal move of
// the real games is found from its text, and every generated move that leaves the king attacked is not.
TEST_F(MoveTextTest, LegalMoveFromTextAgreesWithTheLegalMoves) {
    int legal = 0, refused = 0;
    testutil::ForEachGamePosition([&](Position& pos) {
        const Position before = pos;
        const std::vector<Move> moves = testutil::LegalMoves(pos);
        for (Move m : moves) {
            char buf[8];
            pos.MoveToStringLong(m, buf);
            EXPECT_EQ(pos.LegalMoveFromText(buf), m) << buf << " in " << testutil::ToFen(pos);
            ++legal;
        }
        Move all[MAX_MOVES];
        const int n = pos.AllMoves(all, pos.InCheck(pos.side));
        for (int i = 0; i < n; ++i) {
            if (std::find(moves.begin(), moves.end(), all[i]) != moves.end()) continue;
            char buf[8];
            pos.MoveToStringLong(all[i], buf);
            EXPECT_EQ(pos.LegalMoveFromText(buf), NOMOVE) << buf << " in " << testutil::ToFen(pos);
            ++refused;
        }
        EXPECT_TRUE(pos.SameState(before));
    });
    EXPECT_GT(legal, 100000);
    EXPECT_GT(refused, 100);
}

TEST_F(MoveTextTest, LegalMoveFromTextRefusesWhatNoLegalMoveWrites) {
    struct Case {
        const char* fen;
        const char* text;
        bool legal;
    };
    const Case cases[] = {
        {nullptr, "e2e4", true},
        {nullptr, "e2e4 ponder", true},       // the text ends at a blank
        {nullptr, "e2e4\n", true},
        {nullptr, "e2e5", false},
        {nullptr, "e2e4q", false},            // a promotion letter on a move that promotes nothing
        {nullptr, "g1f3x", false},
        {nullptr, "E2E4", false},             // upper case is the caller's to fold
        {nullptr, "e2e", false},
        {nullptr, "", false},
        {nullptr, "e7e5", false},             // the other side's move
        {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8q", true},
        {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8n", true},
        {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8", false},   // a pawn on the last rank must promote
        {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8Q", false},
        {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8k", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "e1g1", false},  // no right
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq -", "e1g1", false},  // through check
        {"4k3/8/8/8/8/8/4r3/4KB2 w - -", "f1d3", false},      // does not meet the check
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", "e2d3", false},     // pinned
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", "e1d1", true},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "d4e3", true},  // en passant
    };
    for (const Case& c : cases) {
        Position pos;
        if (c.fen) {
            ASSERT_EQ(pos.SetPosition(c.fen), 0) << c.fen;
        }
        const Position before = pos;
        const Move m = pos.LegalMoveFromText(c.text);
        EXPECT_EQ(!IsNoMove(m), c.legal) << (c.fen ? c.fen : "start") << " " << c.text;
        EXPECT_TRUE(pos.SameState(before)) << c.text;
    }
}

// Make-if-legal keeps a legal move made, with MakeMove's flags, and leaves the position as it was otherwise.
TEST_F(MoveTextTest, MakeIfLegalKeepsOnlyLegalMoves) {
    Position pos("4k3/4r3/8/8/8/8/4B3/R3K3 w Q -");
    const Position before = pos;
    MoveStruct r;
    for (const char* text : {"e2d3", "e1e2", "a1a8q", "e1g1"}) {
        pos.StringLongToMove(text, &r.move);
        EXPECT_EQ(pos.MakeIfLegal(r), -1) << text;
        EXPECT_TRUE(pos.SameState(before)) << text;
    }
    r.move = NOMOVE;
    EXPECT_EQ(pos.MakeIfLegal(r), -1);
    pos.StringLongToMove("e1c1", &r.move);
    EXPECT_EQ(pos.MakeIfLegal(r), MF_CASTLE | MF_RIGHTS);
    EXPECT_EQ(pos.side, BLACK);
    pos.UndoMove(r);
    EXPECT_TRUE(pos.SameState(before));
}

}  // namespace
