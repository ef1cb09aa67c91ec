// Terms of knights, bishops, rooks and queens: square table, fixed bonus, forward mobility or file,
// and a small penalty when the enemy attacks the piece's square strongly enough.
#include "eval/evaltables.h"
#include "eval/evaluation.h"

using namespace evaltables;

namespace {

// The thresholds on the enemy's attack word. Each first settles the cases the cheap bitboard tests
// decide (an enemy pawn on the square outweighs every threshold; without the piece kinds that can reach
// the threshold the word stays below it) and asks for the attack word only otherwise.
// Weights: pawn 0x4000, knight or bishop line 0x200, rook line 0x20, queen line 2, king 1.

// Word above 512: a pawn, or two knight/bishop units, or one of them with anything else.
template <int C>
inline bool AttackedAbove512(const Position* pos, int sq) {
    const Bitboard* enemy = pos->pieces(C ^ 1);
    if (enemy[PAWN] & (C == WHITE ? wpawnattacks[sq] : bpawnattacks[sq])) return true;
    if (!(enemy[KNIGHT] & knightattacks[sq]) && !(enemy[BISHOP] & bishoplines[sq])) return false;
    return pos->Attacks(sq, C ^ 1) > 512;
}

// Word above 32: a pawn, a knight or bishop unit, two rook lines, or one with a queen line or the king.
template <int C>
inline bool AttackedAbove32(const Position* pos, int sq) {
    const Bitboard* enemy = pos->pieces(C ^ 1);
    if (enemy[PAWN] & (C == WHITE ? wpawnattacks[sq] : bpawnattacks[sq])) return true;
    if (enemy[KNIGHT] & knightattacks[sq]) return true;
    if (!(enemy[BISHOP] & bishoplines[sq]) && !(enemy[ROOK] & rooklines[sq])) return false;
    return pos->Attacks(sq, C ^ 1) > 32;
}

// Word above 2: anything but nothing, the king alone or a single queen line.
template <int C>
inline bool AttackedAbove2(const Position* pos, int sq) {
    const Bitboard* enemy = pos->pieces(C ^ 1);
    if (enemy[PAWN] & (C == WHITE ? wpawnattacks[sq] : bpawnattacks[sq])) return true;
    if (enemy[KNIGHT] & knightattacks[sq]) return true;
    if (!(enemy[BISHOP] & bishoplines[sq]) && !(enemy[ROOK] & rooklines[sq]) &&
        !(enemy[QUEEN] & (bishoplines[sq] | rooklines[sq])))
        return false;
    return pos->Attacks(sq, C ^ 1) > 2;
}

template <int C>
inline int KnightTerm(const Position* pos, int sq) {
    const int pst = PST_KNIGHT[C][sq];
    int v = pst + (AttackedAbove512<C>(pos, sq) ? 24 : 30);
    v += KNIGHT_MOBILITY[PopCount(MASKS.knightForward[C][sq] & ~pos->pieces(C)[0])];
    if (!(pos->pieces(C ^ 1)[PAWN] & MASKS.outpost[C][sq])) v += 2 * pst;
    return v;
}

// Squares of a diagonal ray before the first own piece (enemy pieces are counted and looked through).
// White's rays run towards higher squares, Black's towards lower ones.
template <int C>
inline int Reach(Bitboard ray, Bitboard own) {
    const Bitboard block = ray & own;
    if (!block) return PopCount(ray);
    if (C == WHITE) return PopCount(ray & ((block & (0 - block)) - 1));
    const int nearest = 63 - __builtin_clzll(block);
    return PopCount(ray & ~((2ULL << nearest) - 1));
}

template <int C>
inline int BishopTerm(const Position* pos, int sq) {
    int v = PST_BISHOP[C][sq] + (AttackedAbove512<C>(pos, sq) ? 30 : 36);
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
    if (AttackedAbove32<C>(pos, sq)) v -= 9;
    return v;
}

template <int C>
inline int QueenTerm(const Position* pos, int sq) {
    int v = PST_QUEEN[C][sq];
    if (AttackedAbove2<C>(pos, sq)) v -= 12;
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
