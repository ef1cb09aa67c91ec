#include "eval_util.h"

#include <fstream>
#include <random>
#include <sstream>

namespace evaltest {

std::string Fen(const Position& pos, bool mirror) {
    std::string fen;
    for (int row = 7; row >= 0; --row) {
        const int r = mirror ? 7 - row : row;
        int run = 0;
        for (int f = 0; f < 8; ++f) {
            const int sq = f + 8 * r;
            char c = 0;
            if (pos.wpieces[0] & squaremask[sq]) c = Position::cpiece(pos.wtype[pos.board[sq]]);
            if (pos.bpieces[0] & squaremask[sq]) c = static_cast<char>(Position::cpiece(pos.btype[pos.board[sq]]) + 32);
            if (c == 0) {
                ++run;
                continue;
            }
            if (mirror) c = static_cast<char>(c ^ 32);
            if (run) fen += static_cast<char>('0' + run);
            run = 0;
            fen += c;
        }
        if (run) fen += static_cast<char>('0' + run);
        if (row) fen += '/';
    }
    const int side = mirror ? pos.side ^ 1 : pos.side;
    fen += side == WHITE ? " w " : " b ";
    int rights = pos.castle;
    if (mirror) rights = ((rights & 3) << 2) | ((rights >> 2) & 3);
    std::string text;
    if (rights & 1) text += 'K';
    if (rights & 2) text += 'Q';
    if (rights & 4) text += 'k';
    if (rights & 8) text += 'q';
    fen += text.empty() ? "-" : text;
    if (pos.ep) {
        const int ep = mirror ? pos.ep ^ 56 : pos.ep;
        const int target = side == WHITE ? ep + 8 : ep - 8;
        fen += ' ';
        fen += static_cast<char>('a' + FileOf(target));
        fen += static_cast<char>('1' + RankOf(target));
    } else {
        fen += " -";
    }
    return fen;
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
    std::ifstream in(pgnPath);
    std::vector<Position> out;
    int failed = 0;
    Position pos;
    bool inGame = false;
    std::string line;
    auto endGame = [&]() {
        if (inGame) out.push_back(pos);
        pos.SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        inGame = false;
    };
    bool broken = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            if (inGame) endGame();
            broken = false;
            continue;
        }
        std::istringstream words(line);
        std::string tok;
        while (words >> tok) {
            if (tok == "1-0" || tok == "0-1" || tok == "1/2-1/2" || tok == "*") {
                endGame();
                broken = false;
                continue;
            }
            const size_t dot = tok.find_last_of('.');
            if (dot != std::string::npos) tok = tok.substr(dot + 1);
            if (tok.empty() || broken) continue;
            if (!inGame) {
                pos.SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
                inGame = true;
            }
            out.push_back(pos);
            if (!PlaySan(pos, tok)) {
                ++failed;
                broken = true;
            }
        }
    }
    endGame();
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
            Move list[MAX_MOVES];
            const int n = pos.AllMoves(list, pos.InCheck(pos.side));
            Move legal[MAX_MOVES];
            int count = 0;
            for (int i = 0; i < n; ++i) {
                MoveStruct rec;
                rec.move = list[i];
                pos.MakeMove(rec);
                if (pos.InCheck(pos.side ^ 1) == 0) legal[count++] = list[i];
                pos.UndoMove(rec);
            }
            if (count == 0) break;
            MoveStruct rec;
            rec.move = legal[rng() % count];
            pos.MakeMove(rec);
            out.push_back(Fen(pos));
        }
    }
    return out;
}

}  // namespace evaltest
