/*
 * Supplies the evaluation tests with positions: recorded games stay Position objects that keep
 * their piece-slot history, while seeded random walks are flattened to FEN text.
 */
#include "eval_util.h"

#include "common/chess_util.h"

#include <random>

namespace evaltest {

std::string Fen(const Position& pos, bool mirror) {
    return mirror ? testutil::MirrorFen(pos) : testutil::ToFen(pos);
}

const std::vector<Position>& RealGamePositions() {
    // Built on the first call only; later callers share the same list.
    static const std::vector<Position> positions =
        GamePositions(std::string(KELVANE_DATA_DIR) + "/games/xboard-matches-clean.pgn");
    return positions;
}

std::vector<std::string> RandomWalkPositions(int walks, int plies, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (int w = 0; w < walks; ++w) {
        Position pos;
        for (int ply = 0; ply < plies; ++ply) {
            const std::vector<Move> legal = testutil::LegalMoves(pos);
            if (legal.empty()) break;
            MoveStruct rec;
            // The raw generator output, unlike a library distribution, is the same for a given
            // seed on every standard library.
            rec.move = legal[rng() % legal.size()];
            pos.MakeMove(rec);
            // Recorded after the move, so a final mate or stalemate is included but the starting
            // position is not; repeats are kept.
            out.push_back(Fen(pos));
        }
    }
    return out;
}

}  // namespace evaltest
