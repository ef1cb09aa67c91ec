// King safety: end-game table, shelter groups, castling prospects, fianchetto, queen sortie and the
// enemy's control of the squares next to the king, on cases worked out by hand.
#include "eval/evaltables.h"
#include "eval_util.h"

namespace evaltest {
namespace {

using KingSafetyTest = EvalTest;

struct KingCase {
    const char* fen;
    int white;  // WhiteKingProtection
    int black;  // BlackKingProtection
    const char* why;
};

TEST_F(KingSafetyTest, HandWorkedValues) {
    const KingCase cases[] = {
        // Start: king side f2 g2 h2 = 32, queen side 32, current d2 e2 f2 = 32; 3 x 32 for both kings.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 96, 96, "start"},
        // Queen gone to d3 after d2-d4, both rights: best 32 - 18, scaled by 3 = 42 (the current group
        // d2 e2 f2 / d3 e3 f3 / d4 e4 f4 gives 24 + 0 + 2 = 26 only).
        {"rnbqkbnr/pppppppp/8/8/3P4/3Q4/PPP1PPPP/RNB1KBNR w KQkq -", 42, 96, "queen sortie"},
        // Only the queen-side right: qs = 32 (a2 b2 c2); current d2 e2 f2 = 32; queen at home.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qkq -", 96, 96, "queen side only"},
        // Castled on g1 with f2 g3 h2, light bishop gone while Black keeps its own, rook on f1:
        // current f2 . h2 = 16, g3 = 12, no open file: 28; +12; fianchetto -1 -3 -4; no attacked squares.
        {"rnbqkbnr/pppppppp/8/8/8/6P1/PPPPPP1P/RNBQ1RK1 w kq -", 3 * (28 + 12 - 8), 96, "fianchetto hole"},
        // The same with the White light bishop on g2: only the enemy's light bishop (c8) counts, -4.
        {"rnbqkbnr/pppppppp/8/8/8/6P1/PPPPPPBP/RNBQ1RK1 w kq -", 3 * (28 + 12 - 4), 96, "fianchetto bishop"},
        // Pawn back on g2 (and the bishop gone): no correction; current f2 g2 h2 = 32.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq -", 3 * (32 + 12), 96, "castled, pawns home"},
        // A rook still in the corner (h1) spoils the castled bonus: -33 instead of +12.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ2KR w kq -", 3 * (32 - 33), 96, "rook in the corner"},
        // King e1 without rights, no pawns: current group has three open files (-24), -33, and the
        // Black queen d8 hits d1 and d2 (2 squares: -3). Black phase: 10 + 5 + 5 = 20 -> 2.
        // The Black king faces a bare White army: end-game table of e8.
        {"r2qk2r/8/8/8/8/8/8/4K3 w kq -", 2 * (-24 - 33 - 3), -12, "king e1 without rights"},
        // White king h8 (last rank): no attacked-squares term even though Black controls its neighbours.
        // Black phase 2 (rooks and queen, 20).
        {"rr4QK/8/8/8/8/8/8/q3k3 w - -", 2 * (0 - 33), -12, "king on the last rank"},
        // Black has queen and rook only (15 -> phase 1): end-game table alone, not scaled.
        {"3qk3/8/8/8/8/8/8/4K2r w - -", -12, -12, "end game"},
        // ... and with a Black rook on the second rank and the White king on the first: -18 more.
        {"3qk3/8/8/8/8/8/7r/4K3 w - -", -30, -12, "end game, rook on the second rank"},
        // Black's mirror: White queen and rook only, White rook on the seventh, Black king on the eighth.
        {"4k3/7R/8/8/8/8/8/3QK3 b - -", -12, -30, "black end game, rook on the seventh"},
        // Centralised kings in the end game: d4 = 21; Black's d6 reads the entry of e3 = 15.
        {"8/8/3k4/8/3K4/8/8/8 w - -", 21, 15, "bare kings"},
    };
    for (const KingCase& c : cases) {
        Position pos;
        Prepare(pos, c.fen);
        EXPECT_EQ(evaluation.WhiteKingProtection(), c.white) << c.why << ": " << c.fen;
        EXPECT_EQ(evaluation.BlackKingProtection(), c.black) << c.why << ": " << c.fen;
    }
}

// The castled Black king, every rule mirrored: g8 with f7 g6 h7 and Black's dark bishop gone (g7 is
// dark) while White keeps a dark bishop (c1).
TEST_F(KingSafetyTest, BlackCastledWingMirrorsWhite) {
    Position pos;
    Prepare(pos, "rnbq1rk1/ppppp2p/6p1/5p2/8/8/PPPPPPPP/RNBQKBNR w KQ -");
    // Current group . . h7 = 8, g6 = 12, f5 (third row, b0) = 2; no open file (White pawns f2 g2 h2):
    // 22; castled +12; fianchetto -1 -3 -4.
    EXPECT_EQ(evaluation.BlackKingProtection(), 3 * (22 + 12 - 8));
}

// The attacked squares next to a king without rights, counted with the king blocking its own lines.
TEST_F(KingSafetyTest, AttackedSquaresNextToTheKing) {
    Position pos;
    // White king d4, in check from the rook a4, no rights and no castled corner: current group c5 d5 e5
    // upwards without pawns and three open files, -24; -33. Squares next to it: c4 (rook), e5 (bishop h8,
    // queen b8); e4 is behind the king on the rook's line and not attacked. Two squares: -3.
    // Black phase: 5 + 3 + 10 = 18 -> 2.
    Prepare(pos, "1q2k2b/8/8/8/r2K4/8/8/8 w - -");
    EXPECT_EQ(evaluation.WhiteKingProtection(), 2 * (-24 - 33 - 3));
    // The mirror: Black king d5 in check from the rook a5; c5 (rook), e4 (bishop h1, queen b1) attacked.
    Prepare(pos, "8/8/8/R2k4/8/8/8/1Q2K2B b - -");
    EXPECT_EQ(evaluation.BlackKingProtection(), 2 * (-24 - 33 - 3));
}

}  // namespace
}  // namespace evaltest
