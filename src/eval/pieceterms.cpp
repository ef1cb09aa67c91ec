// Terms of knights, bishops, rooks and queens: square table, fixed bonus, forward mobility or file,
// and a small penalty when the enemy attacks the piece's square strongly enough.
#include "eval/evaltables.h"
#include "eval/evaluation.h"

using namespace evaltables;

namespace {

template <int C>
inline int KnightTerm(const Position* pos, int sq) {
    const int pst = PST_KNIGHT[C][sq];
    int v = pst + (pos->Attacks(sq, C ^ 1) > 512 ? 24 : 30);
    v += KNIGHT_MOBILITY[__builtin_popcountll(MASKS.knightForward[C][sq] & ~pos->pieces(C)[0])];
    if (!(pos->pieces(C ^ 1)[PAWN] & MASKS.outpost[C][sq])) v += 2 * pst;
    return v;
}

// Squares of a diagonal ray before the first own piece (enemy pieces are counted and looked through).
// White's rays run towards higher squares, Black's towards lower ones.
template <int C>
inline int Reach(Bitboard ray, Bitboard own) {
    const Bitboard block = ray & own;
    if (!block) return __builtin_popcountll(ray);
    if (C == WHITE) return __builtin_popcountll(ray & ((block & (0 - block)) - 1));
    const int nearest = 63 - __builtin_clzll(block);
    return __builtin_popcountll(ray & ~((2ULL << nearest) - 1));
}

template <int C>
inline int BishopTerm(const Position* pos, int sq) {
    int v = PST_BISHOP[C][sq] + (pos->Attacks(sq, C ^ 1) > 512 ? 30 : 36);
    const Bitboard own = pos->pieces(C)[0];
    v += BISHOP_MOBILITY[Reach<C>(MASKS.diagLeft[C][sq], own) + Reach<C>(MASKS.diagRight[C][sq], own)];
    return v;
}

template <int C>
inline int RookTerm(const Position* pos, int sq, int opp) {
    int v = PST_ROOK[C][sq];
    const Bitboard ahead = MASKS.ahead[C][sq];
    if (!((pos->wpieces[PAWN] | pos->bpieces[PAWN]) & ahead)) v += ROOK_OPEN_FILE[opp];
    else if (!(pos->pieces(C)[PAWN] & ahead)) v += ROOK_HALF_OPEN_FILE[opp];
    if (pos->Attacks(sq, C ^ 1) > 32) v -= 9;
    return v;
}

template <int C>
inline int QueenTerm(const Position* pos, int sq) {
    int v = PST_QUEEN[C][sq];
    if (pos->Attacks(sq, C ^ 1) > 2) v -= 12;
    return v;
}

// All knight, bishop, rook and queen terms of one colour, from its own point of view.
template <int C>
int ColourTerms(const Position* pos, int opp) {
    const Bitboard* own = pos->pieces(C);
    int total = 0;
    for (Bitboard b = own[KNIGHT]; b; b &= b - 1) total += KnightTerm<C>(pos, __builtin_ctzll(b));
    for (Bitboard b = own[BISHOP]; b; b &= b - 1) total += BishopTerm<C>(pos, __builtin_ctzll(b));
    for (Bitboard b = own[ROOK]; b; b &= b - 1) total += RookTerm<C>(pos, __builtin_ctzll(b), opp);
    for (Bitboard b = own[QUEEN]; b; b &= b - 1) total += QueenTerm<C>(pos, __builtin_ctzll(b));
    return total;
}

template <int C>
int OneTerm(const Position* pos, int sq, int opp) {
    const Bitboard bit = 1ULL << sq;
    const Bitboard* own = pos->pieces(C);
    if (own[KNIGHT] & bit) return KnightTerm<C>(pos, sq);
    if (own[BISHOP] & bit) return BishopTerm<C>(pos, sq);
    if (own[ROOK] & bit) return RookTerm<C>(pos, sq, opp);
    if (own[QUEEN] & bit) return QueenTerm<C>(pos, sq);
    return 0;
}

}  // namespace

int Evaluation::PieceTerms() const {
    return ColourTerms<WHITE>(position, blackPhase) - ColourTerms<BLACK>(position, whitePhase);
}

int Evaluation::PieceTerm(int colour, int sq) const {
    return colour == WHITE ? OneTerm<WHITE>(position, sq, blackPhase) : OneTerm<BLACK>(position, sq, whitePhase);
}
