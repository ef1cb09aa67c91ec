// Move codes to coordinate text and back.
#include <cstring>

#include "board/position.h"

namespace {

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

void WriteSquare(char* out, int sq) {
    out[0] = static_cast<char>('a' + FileOf(sq));
    out[1] = static_cast<char>('1' + RankOf(sq));
}

}  // namespace

void Position::MoveToStringLong(Move move, char* out) const {
    if (IsNoMove(move)) return;
    const int low = MoveLow(move);
    const int to = MoveTo(move);
    const int* sq = squares(side);
    if (IsPlainMove(low) || IsEnPassant(low)) {
        WriteSquare(out, sq[SlotOf(low)]);
        WriteSquare(out + 2, to & 63);
        out[4] = 0;
    } else if (IsPromotion(low)) {
        WriteSquare(out, sq[SlotOf(low)]);
        WriteSquare(out + 2, to & 63);
        out[4] = static_cast<char>(cpiece(PromotedType(low)) + 32);
        out[5] = 0;
    } else {
        const bool kingside = (low & CASTLE_KINGSIDE) != 0;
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
    int slot = NOMOVE;  // no piece of the side to move on the from-square
    if (pieces(side)[0] & squaremask[from]) slot = board[from];
    const char p = text[4];
    if (p == 'q' || p == 'r' || p == 'b' || p == 'n') {
        int nt = p == 'q' ? QUEEN : p == 'r' ? ROOK : p == 'b' ? BISHOP : KNIGHT;
        *out = MoveCode(to, slot == NOMOVE ? NOMOVE : PromotionLow(slot, nt));
        return 0;
    }
    // Castling is written as the king's move; only the king of the side to move castles.
    if (side == WHITE && wsquare[SLOT_KING] == 4 && from == 4 && (to == 6 || to == 2)) {
        *out = to == 6 ? CASTLE_KINGSIDE : CASTLE_QUEENSIDE;
        return 0;
    }
    if (side == BLACK && bsquare[SLOT_KING] == 60 && from == 60 && (to == 62 || to == 58)) {
        *out = to == 62 ? CASTLE_KINGSIDE : CASTLE_QUEENSIDE;
        return 0;
    }
    int low = slot;
    if (slot != NOMOVE && ep != 0 && types(side)[slot] == PAWN && to == (side == WHITE ? ep + 8 : ep - 8)) low |= MOVE_EN_PASSANT;
    *out = MoveCode(to, low);
    return 0;
}

Move Position::LegalMoveFromText(const char* text) {
    if (!text) return NOMOVE;
    size_t length = 0;
    while (text[length] && text[length] != ' ' && text[length] != '\t' && text[length] != '\n' && text[length] != '\r')
        ++length;
    if (length != 4 && length != 5) return NOMOVE;
    // A fifth character names the promotion piece; StringLongToMove would pass over any other.
    if (length == 5 && !std::strchr("qrbn", text[4])) return NOMOVE;
    Move move;
    StringLongToMove(text, &move);
    // Only a promotion is written with a fifth character.
    if (IsNoMove(move) || IsPromotion(move) != (length == 5) || !IsLegal(move)) return NOMOVE;
    return move;
}
