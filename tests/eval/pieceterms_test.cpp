// Terms of knights, bishops, rooks and queens, on the cases worked out by hand.
#include "eval_util.h"

namespace evaltest {
namespace {

constexpr int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

using PieceTermTest = EvalTest;

struct TermCase {
    const char* fen;
    int colour;
    const char* square;
    int expected;
    const char* why;
};

TEST_F(PieceTermTest, HandWorkedTerms) {
    const TermCase cases[] = {
        // Knight g1 at the start: PST -9 + 30, forward targets e2 (own pawn), f3, h3: count 2 -> 0;
        // Black pawns f7 and h7 above it: no outpost.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", WHITE, "g1", 21, "knight g1 at the start"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", BLACK, "g8", 21, "knight g8 at the start"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", WHITE, "b1", 21, "knight b1 at the start"},
        // Knight e5 alone: 18 + 30, forward c6 d7 f7 g6 free (8), outpost 2 x 18.
        {"4k3/8/8/4N3/8/8/8/4K3 w - -", WHITE, "e5", 18 + 30 + 8 + 36, "knight e5 outpost"},
        // A Black pawn on f7 above it on a neighbouring file: no outpost; f7 is no knight target of e5.
        {"4k3/5p2/8/4N3/8/8/8/4K3 w - -", WHITE, "e5", 18 + 30 + 8, "knight e5 without outpost"},
        // A Black pawn on e7 (same file) does not spoil the outpost.
        {"4k3/4p3/8/4N3/8/8/8/4K3 w - -", WHITE, "e5", 18 + 30 + 8 + 36, "knight e5, pawn on its own file"},
        // Attacked by a pawn (0x4000 > 512): 24 instead of 30. Pawn d6 is above on the d-file: no outpost.
        {"4k3/8/3p4/4N3/8/8/8/4K3 w - -", WHITE, "e5", 18 + 24 + 8, "knight e5 attacked by a pawn"},
        // Attacked by one knight only (512, not above it): still 30.
        {"4k3/8/8/4N3/8/3n4/8/4K3 w - -", WHITE, "e5", 18 + 30 + 8 + 36, "knight e5 attacked by a knight"},
        // Knight and bishop (1024): 24.
        {"4k3/8/8/4N3/8/3n4/1b6/4K3 w - -", WHITE, "e5", 18 + 24 + 8 + 36, "knight e5, knight and bishop"},
        // Knight a8 on the last rank: forward targets none, outpost (nothing above).
        {"N3k3/8/8/8/8/8/8/4K3 w - -", WHITE, "a8", 0 + 30 - 24 + 0, "knight a8"},
        // Knight h3: forward g5 (own pawn) and f4: count 1 -> -12; PST 0; Black pawn g7 above: no outpost.
        {"4k3/6p1/8/6P1/8/7N/8/4K3 w - -", WHITE, "h3", 0 + 30 - 12, "knight h3"},
        // Black knight f6 (mirror of f3): PST 12, forward targets e4 g4 d5 h5 free: 8, White pawn e2 below:
        // no outpost.
        {"4k3/8/5n2/8/8/8/4P3/4K3 b - -", BLACK, "f6", 12 + 30 + 8, "black knight f6"},

        // Bishop c1 behind b2 and d2: reach 0 -> -24; PST -6 + 36.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", WHITE, "c1", -6 + 36 - 24, "bishop c1 at the start"},
        // d-pawn gone: d2 e3 f4 g5 h6 counted (5 -> 6), also through the Black pieces on e3 and g5.
        {"4k3/8/8/6p1/8/4n3/1P6/2B1K3 w - -", WHITE, "c1", -6 + 36 + 6, "bishop c1 through enemy pieces"},
        {"4k3/8/8/8/8/8/1P6/2B1K3 w - -", WHITE, "c1", -6 + 36 + 6, "bishop c1 open diagonal"},
        // Bishop d1 on an empty board: c2 b3 a4 and e2 f3 g4 h5, 7 squares -> 6.
        {"4k3/8/8/8/8/8/8/3BK3 w - -", WHITE, "d1", 0 + 36 + 6, "bishop d1"},
        // Own piece on f3 stops the walk at e2: 3 + 1 -> 4.
        {"4k3/8/8/8/8/5N2/8/3BK3 w - -", WHITE, "d1", 0 + 36 + 4, "bishop d1 blocked on f3"},
        // Attacked by a rook and a knight (0x220 > 512): 30.
        {"4k3/8/8/8/8/8/5n2/r2BK3 w - -", WHITE, "d1", 0 + 30 + 6, "bishop d1 attacked by rook and knight"},
        // Black bishop c8 at the start: mirror of c1.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", BLACK, "c8", -6 + 36 - 24, "bishop c8 at the start"},
        // Black bishop e5 (e4 for White: PST 10): down-left d4 c3 b2 a1 (4), down-right f4 g3 h2 (3): 7 -> 6.
        {"4k3/8/8/4b3/8/8/8/1K6 b - -", BLACK, "e5", 10 + 36 + 6, "black bishop e5"},
        // ... with an own pawn on c3: d4 only on that side: 1 + 3 -> 4.
        {"4k3/8/8/4b3/8/2p5/8/1K6 b - -", BLACK, "e5", 10 + 36 + 4, "black bishop e5 blocked on c3"},

        // Rook d1, d-pawn gone, Black pawn d6: half open, Black phase 3 -> 2; PST 3.
        {"rnbqkbnr/ppp1pppp/3p4/8/8/8/PPP1PPPP/RNBRKBN1 w q -", WHITE, "d1", 3 + 2, "rook d1 half open"},
        // Open file, Black phase 3 -> 6.
        {"rnbqkbnr/ppp1pppp/8/8/8/8/PPP1PPPP/RNBRKBN1 w q -", WHITE, "d1", 3 + 6, "rook d1 open"},
        // Own pawn in front: nothing for the file.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", WHITE, "a1", 0, "rook a1 at the start"},
        // Only the part of the file in front counts: own pawn behind on d2 with the rook on d4, open file;
        // phase of Black 0 (bare king): 18.
        {"4k3/8/8/8/3R4/8/3P4/4K3 w - -", WHITE, "d4", 7 + 18, "rook d4, pawn behind"},
        // Attacked by one Black rook (32): no penalty; by two rooks on different lines: -9.
        {"3rk3/8/8/8/3R4/8/8/4K3 w - -", WHITE, "d4", 7 + 18, "rook attacked by one rook"},
        {"3rk3/8/8/8/r2R4/8/8/4K3 w - -", WHITE, "d4", 7 + 12 - 9, "rook attacked by two rooks"},
        // Black rook e8 on an open file, White phase 3 (full set without the e-pawn).
        {"4r1k1/8/8/8/8/8/PPPP1PPP/RNBQ1BKR b - -", BLACK, "e8", 3 + 6, "black rook e8 open"},

        // Queen attacked only by the Black queen (weight 2): no penalty; by a knight: -12.
        {"4k3/8/8/3q4/8/8/3Q4/4K3 w - -", WHITE, "d2", 3, "queen attacked by a queen"},
        {"4k3/8/8/8/2n5/8/3Q4/4K3 w - -", WHITE, "d2", 3 - 12, "queen attacked by a knight"},
        {"4k3/8/8/8/8/8/3Q4/4K3 w - -", WHITE, "d2", 3, "queen next to its king"},
        // Attacked by the Black king alone (1): no penalty (Black, in check, to move).
        {"8/8/8/8/8/4k3/3Q4/K7 b - -", WHITE, "d2", 3, "queen attacked by the king"},
        // Black queen d7: PST of d2 = 3; attacked by a White rook (32): -12.
        {"4k3/3q4/8/8/8/8/8/3RK3 b - -", BLACK, "d7", 3 - 12, "black queen attacked by a rook"},
    };
    for (const TermCase& c : cases) {
        Position pos;
        Prepare(pos, c.fen);
        EXPECT_EQ(evaluation.PieceTerm(c.colour, Sq(c.square)), c.expected) << c.why << ": " << c.fen;
    }
}

// The sum over the pieces is White's terms minus Black's; at the start they cancel.
TEST_F(PieceTermTest, SumIsWhiteMinusBlack) {
    Position pos;
    Prepare(pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(evaluation.PieceTerms(), 0);
    Prepare(pos, "4k3/8/8/4N3/8/8/8/3BK3 w - -");
    EXPECT_EQ(evaluation.PieceTerms(), (18 + 30 + 8 + 36) + (0 + 36 + 6));
    Prepare(pos, "3nk3/8/8/8/8/8/8/4K3 w - -");
    // Black knight d8 (mirror of d1: PST 3), forward targets b7 c6 e6 f7: 8; no White pawns: outpost 6.
    EXPECT_EQ(evaluation.PieceTerms(), -(3 + 30 + 8 + 6));
}

}  // namespace
}  // namespace evaltest
