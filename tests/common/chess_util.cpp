/*
 * Turns positions into FEN text and back-to-front mirrors of it, and turns written games into
 * moves and positions. MirrorFen works on the text that ToFen produces, so the two must agree on
 * the four fields. Standard notation is read in two ways: SanToMove filters the legal move list
 * and plays nothing, while GamePositions replays whole PGN games through PlaySan and TryMove,
 * which use the position's own reader and advance the position. ReadPgnGames supplies the move
 * texts for that replay and for RealGames.
 */
#include "common/chess_util.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace testutil {

// Writes placement, side, castling and en passant only, without the two move counters. Ranks run
// from 8 down to 1 as FEN requires, and a run of empty squares is held back until a piece or the
// end of the rank: a lone black pawn on the e-file gives 4p3.
std::string ToFen(const Position& pos) {
    std::string fen;
    for (int r = 7; r >= 0; --r) {
        int emptyRun = 0;
        for (int f = 0; f < 8; ++f) {
            const int sq = f + 8 * r;
            char c = 0;
            if (pos.wpieces[0] & squaremask[sq]) c = Position::cpiece(pos.wtype[pos.board[sq]]);
            // The board gives a slot, and the slot indexes the type array of its own side, so the
            // colour masks must decide which array to read. Adding 32 makes an ASCII capital lower
            // case.
            if (pos.bpieces[0] & squaremask[sq]) c = static_cast<char>(Position::cpiece(pos.btype[pos.board[sq]]) + 32);
            if (!c) {
                ++emptyRun;
                continue;
            }
            if (emptyRun) fen += static_cast<char>('0' + emptyRun);
            emptyRun = 0;
            fen += c;
        }
        if (emptyRun) fen += static_cast<char>('0' + emptyRun);
        if (r) fen += '/';
    }
    fen += pos.side == WHITE ? " w " : " b ";
    std::string rights;
    if (pos.castle & 1) rights += 'K';
    if (pos.castle & 2) rights += 'Q';
    if (pos.castle & 4) rights += 'k';
    if (pos.castle & 8) rights += 'q';
    fen += rights.empty() ? "-" : rights;
    if (pos.ep) {
        // The ep field holds the square of the pawn that can be taken, while FEN wants the square
        // behind it. With White to move and a pawn on d5 (35), the target is 43, d6. Zero can mean
        // none because no such pawn stands on a1.
        const int t = pos.side == WHITE ? pos.ep + 8 : pos.ep - 8;
        fen += ' ';
        fen += static_cast<char>('a' + FileOf(t));
        fen += static_cast<char>('1' + RankOf(t));
    } else {
        fen += " -";
    }
    return fen;
}

// Gives the same position with the colours exchanged: ranks are reversed, files stay, and the case
// of each piece letter flips, as do side and castling rights.
std::string MirrorFen(const Position& pos) {
    std::string fen = ToFen(pos);
    std::istringstream in(fen);
    std::string placement, side, castle, ep;
    in >> placement >> side >> castle >> ep;
    std::vector<std::string> ranks;
    std::stringstream ps(placement);
    std::string rank;
    while (std::getline(ps, rank, '/')) ranks.push_back(rank);
    std::string out;
    for (int i = static_cast<int>(ranks.size()) - 1; i >= 0; --i) {
        for (char c : ranks[i]) out += std::isalpha(static_cast<unsigned char>(c)) ? static_cast<char>(c ^ 32) : c;
        if (i) out += '/';
    }
    out += side == "w" ? " b " : " w ";
    std::string rights;
    for (char c : castle)
        if (c != '-') rights += static_cast<char>(c ^ 32);
    // Keep the usual order K Q k q.
    std::string ordered;
    for (char c : std::string("KQkq"))
        if (rights.find(c) != std::string::npos) ordered += c;
    out += ordered.empty() ? "-" : ordered;
    if (ep != "-") {
        out += ' ';
        out += ep[0];
        // Reflects the rank digit: 6 becomes 3, and 3 becomes 6.
        out += static_cast<char>('1' + ('8' - ep[1]));
    } else {
        out += " -";
    }
    return out;
}

std::vector<Move> LegalMoves(Position& pos) {
    Move list[MAX_MOVES];
    const int n = pos.LegalMoves(list);
    return std::vector<Move>(list, list + n);
}

// Strips check, capture and annotation marks, then returns the first legal move that fits piece,
// target, promotion and disambiguation, or NOMOVE. Castling text returns its constant at once,
// without a look at the legal list.
Move SanToMove(Position& pos, const std::string& text) {
    std::string san;
    for (char c : text)
        if (c != '+' && c != '#' && c != 'x' && c != '!' && c != '?') san += c;
    if (san == "O-O" || san == "0-0") return CASTLE_KINGSIDE;
    if (san == "O-O-O" || san == "0-0-0") return CASTLE_QUEENSIDE;
    int piece = PAWN;
    size_t i = 0;
    const std::string letters = "KQRBN";
    const int types[5] = {KING, QUEEN, ROOK, BISHOP, KNIGHT};
    if (!san.empty() && letters.find(san[0]) != std::string::npos) piece = types[letters.find(san[0])], i = 1;
    int promo = 0;
    size_t eq = san.find('=');
    if (eq != std::string::npos) {
        if (eq + 1 < san.size() && letters.find(san[eq + 1]) != std::string::npos)
            promo = types[letters.find(san[eq + 1])];
        // Cut off the promotion suffix so that the last two characters are the target square,
        // which the code below relies on.
        san = san.substr(0, eq);
    } else if (piece == PAWN && !san.empty() && letters.find(san.back()) != std::string::npos) {
        promo = types[letters.find(san.back())];
        san.pop_back();
    }
    if (san.size() < i + 2) return NOMOVE;
    const int to = (san[san.size() - 2] - 'a') + 8 * (san[san.size() - 1] - '1');
    // What lies between the piece letter and the target: b for Nbd2, e for exd5 once the x is
    // gone, empty for Nf3.
    const std::string dis = san.substr(i, san.size() - 2 - i);
    for (Move m : LegalMoves(pos)) {
        if (IsCastling(m)) continue;
        if (MoveTo(m) != to) continue;
        const int slot = SlotOf(m);
        const int from = pos.squares(pos.side)[slot];
        if (pos.types(pos.side)[slot] != piece) continue;
        const int mp = IsPromotion(m) ? PromotedType(m) : 0;
        // A promotion must name its piece, and any other move must name none.
        if (mp != promo) continue;
        bool ok = true;
        for (char c : dis) {
            if (c >= 'a' && c <= 'h' && FileOf(from) != c - 'a') ok = false;
            if (c >= '1' && c <= '8' && RankOf(from) != c - '1') ok = false;
        }
        if (ok) return m;
    }
    return NOMOVE;
}

// Only a tag line or the end of the file closes a game; result tokens are merely skipped. The
// inMoves flag keeps the further tag lines of one header from closing anything. Other words all
// count as moves, so the input must be free of comments and variations.
std::vector<std::vector<std::string>> ReadPgnGames(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> games;
    std::vector<std::string> current;
    std::string line;
    bool inMoves = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            if (inMoves && !current.empty()) games.push_back(current);
            current.clear();
            inMoves = false;
            continue;
        }
        std::istringstream ss(line);
        std::string tok;
        while (ss >> tok) {
            inMoves = true;
            if (tok == "1-0" || tok == "0-1" || tok == "1/2-1/2" || tok == "*") continue;
            // Drops a move number, whether attached or alone: 1.e4 leaves e4, while 12. leaves
            // nothing and is not stored.
            size_t dot = tok.find_last_of('.');
            if (dot != std::string::npos) tok = tok.substr(dot + 1);
            if (!tok.empty()) current.push_back(tok);
        }
    }
    if (!current.empty()) games.push_back(current);
    return games;
}

std::vector<std::vector<std::string>> RealGames() {
    // The file is read on the first call only; callers get a copy of the stored list.
    static const auto games = ReadPgnGames(std::string(KELVANE_DATA_DIR) + "/games/xboard-matches-clean.pgn");
    return games;
}

namespace {

// Makes the move and keeps it when it leaves the mover's king safe.
bool TryMove(Position& pos, const char* text) {
    Move m;
    if (pos.StringStandardToMove(text, &m) != 0) return false;
    MoveStruct rec;
    rec.move = m;
    return pos.MakeIfLegal(rec) >= 0;
}

// Plays a move in standard notation. The reader takes the first piece in slot order that may go to the
// square; when that one is pinned, the move is retried naming each other piece of the kind by its square.
bool PlaySan(Position& pos, const std::string& san) {
    if (TryMove(pos, san.c_str())) return true;
    std::string plain;
    for (char c : san)
        if (c != '+' && c != '#' && c != 'x') plain += c;
    // The index in this string is the piece type number. A first letter outside it, as in a pawn
    // move or castling, gives -1 and ends the retry.
    const int type = plain.empty() ? 0 : std::string(" KPBNRQ").find(plain[0]);
    if (plain.size() < 3 || type <= 0 || type == PAWN) return false;
    for (int slot = 0; slot < 16; ++slot) {
        if (pos.types(pos.side)[slot] != type) continue;
        const int from = pos.squares(pos.side)[slot];
        // Names the full origin square, so Nd2 with a knight on b1 becomes Nb1d2.
        const std::string text = std::string(1, plain[0]) + static_cast<char>('a' + FileOf(from)) +
                                 static_cast<char>('1' + RankOf(from)) + plain.substr(plain.size() - 2);
        if (TryMove(pos, text.c_str())) return true;
    }
    return false;
}

}  // namespace

// Collects the position before each move and the one at the end, so a fully played game of n moves
// adds n + 1. A move that can't be played ends its game, hence failedMoves, which may be null,
// counts games cut short.
std::vector<Position> GamePositions(const std::string& pgnPath, int* failedMoves) {
    std::vector<Position> out;
    int failed = 0;
    for (const auto& game : ReadPgnGames(pgnPath)) {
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

std::string EmptyBookRoot() {
    // One leading byte and eight records of 12 bytes make 97. In each record, bytes 0 and 4 to 7
    // are set to 255 and the rest stay zero; for the first record those are offsets 1 and 5 to 8.
    std::string node(97, 0);
    for (int k = 0; k < 8; ++k) {
        node[1 + 12 * k] = static_cast<char>(255);
        for (int i = 4; i < 8; ++i) node[1 + 12 * k + i] = static_cast<char>(255);
    }
    return node;
}

}  // namespace testutil
