// Standard algebraic notation (as PGN files write moves) to move codes.
#include <cstring>

#include "board/position.h"

namespace {

// Resolves a move written in standard notation by trying the side's matching pieces until one
// gives a legal move. The text is first stripped of capture and check signs, then handled as
// castling, a piece move or a pawn move, with the destination read from its end. The result is 0
// for a move found, 1 for castling refused here, -1 for a malformed or unplayable move and -3 for
// an unknown first character; *out may hold a failed candidate unless the result is 0.
bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// Also used for the leading piece letter. Only capitals count, because a small b is a file: "Bc3"
// is a bishop move, "bc3" a pawn capture.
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

int Position::StringStandardToMove(const char* text, Move* out) {
    // The working copy holds 255 characters; a longer text is cut there (and then fails to name a move).
    char copy[256];
    int L = 0;
    // "Nbxd7+" becomes "Nbd7", so the length alone tells how much of the origin is given. A null
    // text becomes an empty one and ends at -3.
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
    // Both pointers refer to the live lists, so the loops below rely on IsLegal restoring the
    // position after each try.
    const int* sq = squares(side);
    const int* tp = types(side);
    const int pieceType = PromotionType(copy[0]) ? PromotionType(copy[0]) : (copy[0] == 'K' ? KING : 0);
    if (pieceType) {
        if (L < 3 || !IsFile(copy[L - 2]) || !IsRank(copy[L - 1])) return -1;
        const int to = (copy[L - 2] - 'a') + 8 * (copy[L - 1] - '1');
        for (int slot = SLOT_KING; slot < SLOTS; ++slot) {
            if (tp[slot] != pieceType) continue;
            // Four characters give a file or a rank of origin ("Nbd7", "R1e2"), five give the
            // whole square ("Qh4e1").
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
            *out = MoveCode(to, slot);
            // Of two pieces that can reach the square, a pinned one is never the piece a correct game means.
            if (IsLegal(*out)) return 0;
        }
        return -1;
    }
    if (IsFile(copy[0])) {
        // A pawn move names at least its destination square; a shorter text names no move.
        int to, low = 0;
        if (L >= 4 && copy[L - 2] == '=') {
            const int nt = PromotionType(copy[L - 1]);
            if (!nt) return -1;
            if (!IsFile(copy[L - 4]) || !IsRank(copy[L - 3])) return -1;
            to = (copy[L - 4] - 'a') + 8 * (copy[L - 3] - '1');
            // Slot 0 is a placeholder: the pawn's real slot is or-ed in for each candidate below,
            // and a non-zero low marks a promotion.
            low = PromotionLow(0, nt);
        } else if (L >= 3 && PromotionType(copy[L - 1])) {
            if (!IsFile(copy[L - 3]) || !IsRank(copy[L - 2])) return -1;
            to = (copy[L - 3] - 'a') + 8 * (copy[L - 2] - '1');
            low = PromotionLow(0, PromotionType(copy[L - 1]));
        } else {
            if (L < 2 || !IsFile(copy[L - 2]) || !IsRank(copy[L - 1])) return -1;
            to = (copy[L - 2] - 'a') + 8 * (copy[L - 1] - '1');
        }
        const int file = copy[0] - 'a';
        for (int slot = SLOT_PAWN; slot < SLOTS; ++slot) {
            if (tp[slot] != PAWN || FileOf(sq[slot]) != file) continue;
            int l = low | slot;
            // A pawn changing file towards a square without an enemy piece can only be capturing
            // en passant, as "exd6" with d6 empty; IsLegal then decides.
            if (!low && FileOf(to) != file && !(pieces(side ^ 1)[0] & squaremask[to])) l |= MOVE_EN_PASSANT;
            *out = MoveCode(to, l);
            if (IsLegal(*out)) return 0;
        }
        return -1;
    }
    return -3;
}
