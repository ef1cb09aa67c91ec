// FEN set-up, slot assignment, rejection of unplayable texts, keys and the diagnostic print.
#include <gtest/gtest.h>

#include <string>

#include "board/position.h"
#include "common/chess_util.h"

namespace {

class PositionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitBitBoards(); }
};

TEST_F(PositionTest, InitialPositionSlotsAndCounters) {
    Position p;
    EXPECT_EQ(p.wmaterial, 32);
    EXPECT_EQ(p.bmaterial, 32);
    EXPECT_EQ(p.wpmaterial, 8);
    EXPECT_EQ(p.bpmaterial, 8);
    EXPECT_EQ(p.castle, 15);
    EXPECT_EQ(p.ep, 0);
    EXPECT_EQ(p.side, WHITE);
    const int wsq[8] = {4, 2, 5, 1, 6, 0, 7, 3};  // K, B, B, N, N, R(a1), R(h1), Q
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p.wsquare[i], wsq[i]) << i;
        EXPECT_EQ(p.bsquare[i], wsq[i] + 56) << i;
    }
    for (int i = 8; i < 16; ++i) {
        EXPECT_EQ(p.wsquare[i], i);
        EXPECT_EQ(p.wtype[i], PAWN);
        EXPECT_EQ(p.bsquare[i], i + 40);
    }
}

TEST_F(PositionTest, CastlingRookSlots) {
    Position p("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    EXPECT_EQ(p.wsquare[5], 0);
    EXPECT_EQ(p.wsquare[6], 7);
    EXPECT_EQ(p.castle, 3);
    // A lone rook on h1 is met first (slot 5) and moves to the king-side slot.
    ASSERT_EQ(p.SetPosition("r3k3/8/8/8/8/8/8/4K2R w Kq -"), 0);
    EXPECT_EQ(p.wtype[6], ROOK);
    EXPECT_EQ(p.wsquare[6], 7);
    EXPECT_GE(p.wtype[5], EMPTY);
    EXPECT_EQ(p.board[7], 6);
    // Rook d4 met first holds slot 5; the queen-side right exchanges it with the a1 rook.
    ASSERT_EQ(p.SetPosition("4k3/8/8/8/3R4/8/8/R3K3 w Q -"), 0);
    EXPECT_EQ(p.wsquare[5], 0);
    EXPECT_EQ(p.wsquare[6], 27);
    EXPECT_EQ(p.board[0], 5);
    EXPECT_EQ(p.board[27], 6);
}

TEST_F(PositionTest, EnPassantField) {
    Position p;
    ASSERT_EQ(p.SetPosition("rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b KQkq e3"), 0);
    EXPECT_EQ(p.ep, 28);
    ASSERT_EQ(p.SetPosition("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6"), 0);
    EXPECT_EQ(p.ep, 35);
    ASSERT_EQ(p.SetPosition("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq -"), 0);
    EXPECT_EQ(p.ep, 0);
    // A field that names no square behind a pawn that has just moved two squares reads as none.
    const char* bogus[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6",   // no black pawn on e5
        "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d3",  // wrong rank
        "rnbqkbnr/ppp1pppp/3B4/3pP3/8/8/PPPP1PPP/RN1QKBNR w KQkq d6",  // target square occupied
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3",   // no white pawn on e4
    };
    for (const char* fen : bogus) {
        ASSERT_EQ(p.SetPosition(fen), 0) << fen;
        EXPECT_EQ(p.ep, 0) << fen;
    }
}

// Rights that no king and rook on their squares support are dropped; the others are kept, with their rooks
// in the castling slots, and the position is the one set up without the dropped rights.
TEST_F(PositionTest, UnsupportedCastlingRightsDropped) {
    struct Case {
        const char* fen;
        const char* same;  // the same position with the rights that remain
        int castle;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/R3K3 w K", "4k3/8/8/8/8/8/8/R3K3 w -", 0},        // right without its rook
        {"4k3/8/8/8/8/8/8/R2K3R w Q", "4k3/8/8/8/8/8/8/R2K3R w -", 0},      // right without its king
        {"r3k2r/8/8/8/8/8/8/4K2R w KQkq -", "r3k2r/8/8/8/8/8/8/4K2R w Kkq -", 13},
        {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq -", "1r2k2r/8/8/8/8/8/8/R3K2R b KQk -", 7},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", "r3k2r/8/8/8/8/8/8/R4K1R w kq -", 12},
    };
    for (const Case& c : cases) {
        Position p, q;
        ASSERT_EQ(p.SetPosition(c.fen), 0) << c.fen;
        ASSERT_EQ(q.SetPosition(c.same), 0) << c.same;
        EXPECT_EQ(p.castle, c.castle) << c.fen;
        EXPECT_TRUE(p.SameState(q)) << c.fen;
        EXPECT_EQ(testutil::ToFen(p), testutil::ToFen(q)) << c.fen;
    }
}

// The half-move clock after the en-passant field is handed out; it changes nothing in the position.
TEST_F(PositionTest, HalfMoveClock) {
    struct Case {
        const char* fen;
        int clock;
    };
    const Case cases[] = {
        {"8/8/8/3k4/8/8/4R3/3K4 w - - 99 1", 99},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", 0},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 12 3", 12},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 7 3", 7},  // a bogus en-passant square
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 37 80", 37},
        {"4k3/8/8/8/8/8/8/4K3 b - -", 0},
        {"4k3/8/8/8/8/8/8/4K3 w", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - x 1", 0},
    };
    for (const Case& c : cases) {
        Position p;
        int clock = -1;
        ASSERT_EQ(p.SetPosition(c.fen, &clock), 0) << c.fen;
        EXPECT_EQ(clock, c.clock) << c.fen;
    }
}

TEST_F(PositionTest, CountersAndSideKeys) {
    Position a("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"), b("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 37 80");
    EXPECT_TRUE(a.SameState(b));
    Position w("4k3/8/8/8/8/8/4P3/4K3 w - -"), bl("4k3/8/8/8/8/8/4P3/4K3 b - -");
    EXPECT_EQ(w.code, ~bl.code);
    EXPECT_EQ(w.pawncode, bl.pawncode);
}

// Texts that describe no playable position are refused and leave the position as it was.
TEST_F(PositionTest, RejectsUnplayableTexts) {
    const char* bad[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",           // no side to move
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq",   // nine files
        "rnbqkbnr/pppppppp/54/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",   // 5 + 4 files on a rank
        "rnbqkbnr/pppxpppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",    // bad character
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq",      // no white king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq",      // two white kings
        "4k3/8/8/8/8/8/8/4K3/8 w -",                             // nine ranks
        "4k3/4R3/8/8/8/8/8/4K3 w -",                             // side not to move in check
        "P3k3/8/8/8/8/8/8/4K3 w -",                              // pawn on the last rank
        "4k3/8/8/8/8/8/8/p3K3 b -",                              // pawn on the first rank
        "4k3/8/8/8/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/4K3 w -",          // more pieces than slots
    };
    Position p("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
    const Position before = p;
    for (const char* fen : bad) {
        EXPECT_EQ(p.SetPosition(fen), -1) << "accepted: " << fen;
        EXPECT_TRUE(p.SameState(before)) << fen;
    }
    EXPECT_EQ(p.SetPosition(nullptr), -1);
}

TEST_F(PositionTest, AcceptsCrowdedSetups) {
    Position p;
    EXPECT_EQ(p.SetPosition("1rrQ2q1/5Qpk/QnQ2pRp/5Q2/pQp4Q/KpNpQ2b/pR5Q/1bNB1Bn1 w - -"), 0);
    EXPECT_EQ(p.SetPosition("4k3/8/8/8/8/8/8/4K3 w"), 0);  // no castling or en-passant field
    EXPECT_EQ(p.castle, 0);
}

TEST_F(PositionTest, PrintDiagram) {
    Position p;
    testing::internal::CaptureStdout();
    p.Print(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    char keys[64];
    std::snprintf(keys, sizeof keys, ">> code= %u %u\n", static_cast<unsigned>(p.code >> 32),
                  static_cast<unsigned>(p.code));
    const std::string expected = std::string("Ke1ke8Bc1bc8Bf1bf8Nb1nb8Ng1ng8Ra1ra8Rh1rh8Qd1qd8") +
                                 "Pa2pa7Pb2pb7Pc2pc7Pd2pd7Pe2pe7Pf2pf7Pg2pg7Ph2ph7\n" +
                                 "- - - - - - - -\n"
                                 "r n b q k b n r \n"
                                 "p p p p p p p p \n"
                                 ". . . . . . . . \n"
                                 ". . . . . . . . \n"
                                 ". . . . . . . . \n"
                                 ". . . . . . . . \n"
                                 "P P P P P P P P \n"
                                 "R N B Q K B N R \n"
                                 "- - - - - - - -\n" +
                                 keys +
                                 ">> e.p.=0 castle=1 2 4 8\n"
                                 ">> moves white\n"
                                 ">> wmaterial=32 wpmaterial=8\n"
                                 ">> bmaterial=32 bpmaterial=8\n";
    EXPECT_EQ(out, expected);
}

TEST_F(PositionTest, MirroredSetupHasMirroredState) {
    Position p("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    Position m(testutil::MirrorFen(p).c_str());
    EXPECT_EQ(m.side, BLACK);
    EXPECT_EQ(m.castle, 15);
    EXPECT_EQ(m.wmaterial, p.bmaterial);
    EXPECT_EQ(m.bpmaterial, p.wpmaterial);
    EXPECT_EQ(testutil::MirrorFen(m), testutil::ToFen(p));
}

}  // namespace
