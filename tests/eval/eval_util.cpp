#include "eval_util.h"

#include "common/chess_util.h"

#include <random>

namespace evaltest {

std::string Fen(const Position& pos, bool mirror) {
    return mirror ? testutil::MirrorFen(pos) : testutil::ToFen(pos);
}

namespace {

// Makes the move and keeps it when it leaves the mover's king safe.
bool TryMove(Position& pos, const char* text) {
    Move m;
    if (pos.StringStandardToMove(text, &m) != 0) return false;
    MoveStruct rec;
    rec.move = m;
    pos.MakeMove(rec);
    if (pos.InCheck(pos.side ^ 1) == 0) return true;
    pos.UndoMove(rec);
    return false;
}

// Plays a move in standard notation. The reader takes the first piece in slot order that may go to the
// square; when that one is pinned, the move is retried naming each other piece of the kind by its square.
bool PlaySan(Position& pos, const std::string& san) {
    if (TryMove(pos, san.c_str())) return true;
    std::string plain;
    for (char c : san)
        if (c != '+' && c != '#' && c != 'x') plain += c;
    const int type = plain.empty() ? 0 : std::string(" KPBNRQ").find(plain[0]);
    if (plain.size() < 3 || type <= 0 || type == PAWN) return false;
    for (int slot = 0; slot < 16; ++slot) {
        if (pos.types(pos.side)[slot] != type) continue;
        const int from = pos.squares(pos.side)[slot];
        const std::string text = std::string(1, plain[0]) + static_cast<char>('a' + FileOf(from)) +
                                 static_cast<char>('1' + RankOf(from)) + plain.substr(plain.size() - 2);
        if (TryMove(pos, text.c_str())) return true;
    }
    return false;
}

}  // namespace

std::vector<Position> GamePositions(const std::string& pgnPath, int* failedMoves) {
    std::vector<Position> out;
    int failed = 0;
    for (const auto& game : testutil::ReadPgnGames(pgnPath)) {
        Position pos;
        for (const auto& san : game) {
            out.push_back(pos);
            if (!PlaySan(pos, san)) {
                ++failed;
                break;
            }
        }
        out.push_back(pos);
    }
    if (failedMoves) *failedMoves = failed;
    return out;
}

const std::vector<Position>& RealGamePositions() {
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
            rec.move = legal[rng() % legal.size()];
            pos.MakeMove(rec);
            out.push_back(Fen(pos));
        }
    }
    return out;
}

}  // namespace evaltest
