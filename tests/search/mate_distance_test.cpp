// Mate distances shown by the search must be the true ones, also when the mate is found in the table from an
// earlier search of the parent position (stored at another ply). The distances come from stockfish (depth 22):
// the position, the move the engine mates with, stockfish's best defence, and the distances it gives.
#include "search_fixture.h"

namespace {

struct MateLine {
    const char* fen;
    const char* mateMove;  // the engine's mating move in fen
    const char* defence;   // the best reply to it
    int mateAfterDefence;  // mate in this many moves for the mating side after both moves
};

const MateLine kLines[] = {
    {"r2Bk2r/ppp2ppp/3p4/2bNp3/2Pnn1b1/3P4/PP2NPPP/R2QKB1R b KQkq - 1 1", "d4f3", "g2f3", 1},
    {"4k3/2q1n3/1R2Q3/r1p3B1/P2P4/2P1p3/5PPP/6K1 w - -", "b6b8", "c7d8", 1},
    {"2rq3k/p2n1Q1p/1pb1Bb1B/2P1P3/8/PN3p2/1P3P1P/6RK w - -", "h6g7", "f6g7", 1},
    {"r4r2/pp3pk1/2n2p1B/4p3/8/1bPR4/q3PPPP/2K2B1R b - -", "g7h7", "c3c4", 1},
    {"3r1b1r/k3pp2/b1p2n1p/2Pp2p1/8/1Q2PN2/1P1B1PPP/R5K1 w - -", "b3b6", "a7a8", 1},
    {"3r2k1/7p/1p3pNQ/2p5/p7/2P5/5PPP/4R1K1 w - -", "g6e7", "g8f7", 2},
    {"2br1b1r/k3pp2/2p2n1p/2Pp2p1/8/1Q2PN2/1P1B1PPP/5RK1 w - -", "b3b6", "a7a8", 2},
    {"5rk1/p1p2p1p/3p2p1/1b6/P3P3/2q1PP1P/6P1/1K1R3R b - -", "b5d3", "d1d3", 2},
    {"1k1rr3/p1p3pQ/2p5/4q3/4N3/P2bb3/1P4PP/R3K2R b KQ -", "e5b2", "h7h5", 2},
    {"3B1b1r/1P2n1pp/2kN4/4p3/P1P3Q1/4p3/5PPP/1R3RK1 w - -", "g4c8", "e7c8", 2},
    {"6k1/1b4pp/5p2/Ppp2P2/3P2PB/1K4RP/2r1r3/R7 b - -", "b7d5", "b3a3", 2},
};

// The score of mating in n moves and of being mated in n moves, seen from the root.
int MateIn(int n) { return MATE_SCORE - (2 * n - 1); }
int MatedIn(int n) { return -(MATE_SCORE - 2 * n); }

}  // namespace

// Each line is searched three ways for each of its three positions (the mating side to move, the defender
// to move after the mating move, the mating side again after the defence): from a cleared table, and after a
// search of the position before it in the same game, which leaves the mate in the table at a deeper ply.
TEST_F(SearchTest, MateDistancesAreTrueFreshAndAfterASearchOfTheParent) {
    for (const MateLine& c : kLines) {
        SCOPED_TRACE(c.fen);
        const int n = c.mateAfterDefence;
        const int expected[3] = {MateIn(n + 1), MatedIn(n), MateIn(n)};
        const char* moves[2] = {c.mateMove, c.defence};
        for (int target = 0; target < 3; ++target) {
            SCOPED_TRACE(target);
            // Fresh: the table is cleared just before the search.
            Setup(c.fen);
            for (int i = 0; i < target; ++i) Play(moves[i]);
            hashTable->ResetHash();
            tree->ResetKillersAndHistory();
            Think(10, 0, target);
            EXPECT_EQ(tree->bestScore, expected[target]) << "fresh";
            if (target == 0) {
                EXPECT_EQ(Text(tree->bestMove), c.mateMove);
                continue;
            }
            // After searching each earlier position of the line in turn, as a game or an analysis does.
            hashTable->ResetHash();
            tree->ResetKillersAndHistory();
            Setup(c.fen);
            for (int i = 0; i <= target; ++i) {
                Think(10, 0, i);
                if (i < target) Play(moves[i]);
            }
            EXPECT_EQ(tree->bestScore, expected[target]) << "after the parent";
        }
    }
}
