// King safety: end-game centralisation, or pawn shelter, open files, castling prospects, fianchetto,
// early queen sortie and enemy control of the squares next to the king.
#include <algorithm>

#include "eval/evaltables.h"
#include "eval/evaluation.h"

using namespace evaltables;

namespace {

// Three bits b0 + 2 b1 + 4 b2 of the set on files f - 1, f, f + 1 of one rank (files off the board read 0).
inline int Pattern(Bitboard set, int rank, int f) {
    const Bitboard row = (set >> (8 * rank)) & 0xFF;
    return static_cast<int>(((row << 1) >> f) & 7);
}

// The files (bits 0..7) holding no piece of the set.
inline int EmptyFiles(Bitboard set) {
    set |= set >> 32;
    set |= set >> 16;
    set |= set >> 8;
    return static_cast<int>(~set & 0xFF);
}

// Shelter of the group on files f - 1 .. f + 1, rows row1 .. row1 + 2 * dir; open files are read from
// the enemy pawns given (already limited to the ranks that count).
inline int Shelter(Bitboard own, Bitboard enemy, int f, int row1, int dir) {
    const int open = ((EmptyFiles(enemy) << 1) >> f) & 7;
    return SHELTER_1[Pattern(own, row1, f)] + SHELTER_2[Pattern(own, row1 + dir, f)] +
           SHELTER_3[Pattern(own, row1 + 2 * dir, f)] + KING_OPEN_FILES[open];
}

// Corrections for a castled wing whose fianchetto square sq holds no own pawn.
inline int Fianchetto(int sq, Bitboard ownPawns, Bitboard ownBishops, Bitboard enemyBishops) {
    const Bitboard bit = 1ULL << sq;
    if (ownPawns & bit) return 0;
    const Bitboard colour = (bit & LIGHT) ? LIGHT : DARK;
    int v = 0;
    if (!(ownBishops & bit)) v -= 1;
    if (!(ownBishops & colour)) v -= 3;
    if (enemyBishops & colour) v -= 4;
    return v;
}

template <int C>
int KingProtection(const Position* pos, int opp) {
    constexpr int E = C ^ 1;
    constexpr int dir = C == WHITE ? 1 : -1;
    const Bitboard* own = pos->pieces(C);
    const Bitboard* enemy = pos->pieces(E);
    const int k = pos->KingSquare(C);
    const int f = k & 7;
    const int rank = k >> 3;
    const int r = C == WHITE ? rank : 7 - rank;  // rank counted from the owner's side

    if (opp < 2) {
        int v = KING_END[C == WHITE ? k : 63 - k];
        if (r == 0 && (enemy[ROOK] & RankBits(C == WHITE ? 1 : 6))) v -= 18;
        return v;
    }

    const Bitboard ownPawns = own[PAWN], enemyPawns = enemy[PAWN];
    // Rows of a castled wing: ranks 2, 3, 4 counted from the owner's side.
    const int wingRow = C == WHITE ? 1 : 6;
    const int cur = r < 4 ? Shelter(ownPawns, enemyPawns & RanksAhead(C, rank), f, rank + dir, dir) : 0;
    // The side's castling rights, moved to White's bits.
    const int rights = (pos->castle >> (2 * C)) & (WHITE_KINGSIDE | WHITE_QUEENSIDE);

    if (rights) {
        const int ks = (rights & WHITE_KINGSIDE) ? Shelter(ownPawns, enemyPawns, 6, wingRow, dir) +
                                          Fianchetto(KINGSIDE_FIANCHETTO[C], ownPawns, own[BISHOP], enemy[BISHOP])
                                    : -10000;
        const int qs = (rights & WHITE_QUEENSIDE) ? Shelter(ownPawns, enemyPawns, 1, wingRow, dir) +
                                          Fianchetto(QUEENSIDE_FIANCHETTO[C], ownPawns, own[BISHOP], enemy[BISHOP])
                                    : -10000;
        int best = std::max(std::max(ks, qs), cur);
        // Early queen sortie: the first queen has left the first two ranks.
        const int* types = pos->types(C);
        const int* squares = pos->squares(C);
        if (types[7] < EMPTY) {
            const int qr = C == WHITE ? (squares[7] >> 3) : 7 - (squares[7] >> 3);
            if (qr >= 2) best -= 18;
        }
        return KING_SCALE[opp] * best;
    }

    const Bitboard kbit = 1ULL << k;
    int best;
    if ((kbit & KINGSIDE_CORNER[C]) && !(own[ROOK] & KINGSIDE_CORNER[C]))
        best = cur + 12 + Fianchetto(KINGSIDE_FIANCHETTO[C], ownPawns, own[BISHOP], enemy[BISHOP]);
    else if ((kbit & QUEENSIDE_CORNER[C]) && !(own[ROOK] & QUEENSIDE_CORNER[C]))
        best = cur + 9 + Fianchetto(QUEENSIDE_FIANCHETTO[C], ownPawns, own[BISHOP], enemy[BISHOP]);
    else
        best = cur - 33;

    // Enemy control of the squares in front of and beside the king (none on the last rank).
    Bitboard zone = MASKS.kingZone[C][k];
    if (zone) {
        int count = 0;
        while (zone) {
            const int sq = __builtin_ctzll(zone);
            zone &= zone - 1;
            if (C == WHITE ? pos->IsBlackAttacking(sq) : pos->IsWhiteAttacking(sq)) ++count;
        }
        best += KING_ZONE_ATTACKS[count];
    }
    return KING_SCALE[opp] * best;
}

}  // namespace

int Evaluation::WhiteKingProtection() { return KingProtection<WHITE>(position, blackPhase); }
int Evaluation::BlackKingProtection() { return KingProtection<BLACK>(position, whitePhase); }
