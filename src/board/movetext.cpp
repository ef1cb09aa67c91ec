// Move codes to coordinate text and back, and standard algebraic notation in.
#include <cstring>

#include "board/position.h"

namespace {

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

void WriteSquare(char* out, int sq) {
    out[0] = static_cast<char>('a' + FileOf(sq));
    out[1] = static_cast<char>('1' + RankOf(sq));
}

int PromotionType(char c) {
    switch (c) {
        case 'Q': return QUEEN;
        case 'R': return ROOK;
        case 'B': return BISHOP;
        case 'N': return KNIGHT;
        default: return 0;
    }
}

}  // namespace

void Position::MoveToStringLong(Move move, char* out) const {
    const int low = move & 0xFF;
    if (low == 255) return;
    const int to = move >> 8;
    const int* sq = squares(side);
    if (low < 16 || (low & 0x30) == 0x20) {
        WriteSquare(out, sq[low & 15]);
        WriteSquare(out + 2, to & 63);
        out[4] = 0;
    } else if (low & 0x10) {
        WriteSquare(out, sq[low & 15]);
        WriteSquare(out + 2, to & 63);
        out[4] = static_cast<char>(cpiece((low >> 5) & 7) + 32);
        out[5] = 0;
    } else {
        const bool kingside = low & 0x40;
        std::strcpy(out, side == WHITE ? (kingside ? "e1g1" : "e1c1") : (kingside ? "e8g8" : "e8c8"));
    }
}

int Position::StringLongToMove(const char* text, Move* out) const {
    // A text that does not start with two squares gives a code no position accepts.
    if (!text || !IsFile(text[0]) || !IsRank(text[1]) || !IsFile(text[2]) || !IsRank(text[3])) {
        *out = NOMOVE;
        return 0;
    }
    const int from = (text[0] - 'a') + 8 * (text[1] - '1');
    const int to = (text[2] - 'a') + 8 * (text[3] - '1');
    int slot = 255;
    if (pieces(side)[0] & squaremask[from]) slot = board[from];
    const char p = text[4];
    if (p == 'q' || p == 'r' || p == 'b' || p == 'n') {
        int nt = p == 'q' ? QUEEN : p == 'r' ? ROOK : p == 'b' ? BISHOP : KNIGHT;
        *out = static_cast<Move>(to << 8 | (slot == 255 ? 255 : 0x10 + slot + (nt << 5)));
        return 0;
    }
    // Castling is written as the king's move; only the king of the side to move castles.
    if (side == WHITE && wsquare[0] == 4 && from == 4 && (to == 6 || to == 2)) {
        *out = to == 6 ? CASTLE_KINGSIDE : CASTLE_QUEENSIDE;
        return 0;
    }
    if (side == BLACK && bsquare[0] == 60 && from == 60 && (to == 62 || to == 58)) {
        *out = to == 62 ? CASTLE_KINGSIDE : CASTLE_QUEENSIDE;
        return 0;
    }
    int low = slot;
    if (slot != 255 && ep != 0 && types(side)[slot] == PAWN && to == (side == WHITE ? ep + 8 : ep - 8)) low |= 0x20;
    *out = static_cast<Move>(to << 8 | low);
    return 0;
}

int Position::StringStandardToMove(const char* text, Move* out) const {
    char copy[256];
    int L = 0;
    for (const char* s = text; s && *s && L < 255; ++s)
        if (*s != '+' && *s != '#' && *s != 'x') copy[L++] = *s;
    copy[L] = 0;
    if (!std::strcmp(copy, "O-O") || !std::strcmp(copy, "0-0") || !std::strcmp(copy, "o-o")) {
        *out = CASTLE_KINGSIDE;
        return IsPseudoLegal(*out) ? 0 : 1;
    }
    if (!std::strcmp(copy, "O-O-O") || !std::strcmp(copy, "0-0-0") || !std::strcmp(copy, "o-o-o")) {
        *out = CASTLE_QUEENSIDE;
        return IsPseudoLegal(*out) ? 0 : 1;
    }
    const int* sq = squares(side);
    const int* tp = types(side);
    const int pieceType = PromotionType(copy[0]) ? PromotionType(copy[0]) : (copy[0] == 'K' ? KING : 0);
    if (pieceType) {
        if (L < 3 || !IsFile(copy[L - 2]) || !IsRank(copy[L - 1])) return -1;
        const int to = (copy[L - 2] - 'a') + 8 * (copy[L - 1] - '1');
        for (int slot = 0; slot < 16; ++slot) {
            if (tp[slot] != pieceType) continue;
            if (L == 4) {
                if (IsFile(copy[1])) {
                    if (FileOf(sq[slot]) != copy[1] - 'a') continue;
                } else if (IsRank(copy[1])) {
                    if (RankOf(sq[slot]) != copy[1] - '1') continue;
                } else {
                    return -1;
                }
            } else if (L == 5) {
                if (FileOf(sq[slot]) != copy[1] - 'a' || RankOf(sq[slot]) != copy[2] - '1') continue;
            } else if (L != 3) {
                return -1;
            }
            *out = static_cast<Move>(to << 8 | slot);
            if (IsPseudoLegal(*out)) return 0;
        }
        return -1;
    }
    if (IsFile(copy[0])) {
        int to, low = 0;
        if (L >= 4 && copy[L - 2] == '=') {
            const int nt = PromotionType(copy[L - 1]);
            if (!nt) return -1;
            if (!IsFile(copy[L - 4]) || !IsRank(copy[L - 3])) return -1;
            to = (copy[L - 4] - 'a') + 8 * (copy[L - 3] - '1');
            low = 0x10 | (nt << 5);
        } else if (L >= 3 && PromotionType(copy[L - 1])) {
            if (!IsFile(copy[L - 3]) || !IsRank(copy[L - 2])) return -1;
            to = (copy[L - 3] - 'a') + 8 * (copy[L - 2] - '1');
            low = 0x10 | (PromotionType(copy[L - 1]) << 5);
        } else {
            if (L < 2 || !IsFile(copy[L - 2]) || !IsRank(copy[L - 1])) return -1;
            to = (copy[L - 2] - 'a') + 8 * (copy[L - 1] - '1');
        }
        const int file = copy[0] - 'a';
        for (int slot = 8; slot < 16; ++slot) {
            if (tp[slot] != PAWN || FileOf(sq[slot]) != file) continue;
            int l = low | slot;
            if (!low && FileOf(to) != file && !(pieces(side ^ 1)[0] & squaremask[to])) l |= 0x20;
            *out = static_cast<Move>(to << 8 | l);
            if (IsPseudoLegal(*out)) return 0;
        }
        return -1;
    }
    return -3;
}
