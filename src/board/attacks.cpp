// Attack, check and legality queries of the position; none of them changes it (a move tried is taken back).
#include "board/position.h"

// Tests the kinds of attacker in a fixed order and returns the code of the first one found, so a
// double check gives only one code. Pawns, king and knights need a single mask each; the sliders,
// which need ray tests, come last.
template <int C>
int Position::AttackCode(int sq) const {
    const Bitboard* att = pieces(C);
    const Bitboard* attrev = piecesrev(C);
    // Squares from which a pawn of colour C attacks sq.
    if (att[PAWN] & (C == WHITE ? bpawnattacks[sq] : wpawnattacks[sq])) return CHECK_PAWN_OR_KING;
    if (att[KING] & kingattacks[sq]) return CHECK_PAWN_OR_KING;
    if (att[KNIGHT] & knightattacks[sq]) return CHECK_KNIGHT;
    const Bitboard occ = wpieces[0] | bpieces[0];
    // The reversed boards hold square s at 63 - s, which turns a ray to the east or north into one
    // to the west or south. From e4 (28) the square f4 (29) lies one higher; reversed they are 35
    // and 34, so it lies one lower and the same nearest-piece test works.
    const Bitboard occrev = wpiecesrev[0] | bpiecesrev[0];
    const int rsq = 63 - sq;
    Bitboard a = att[ROOK] | att[QUEEN];
    // Most of the work is skipped when no rook or queen stands on the lines through sq at all.
    if (a & rooklines[sq]) {
        // Pieces of both colours block, but the attackers themselves are taken out, so that none
        // counts as its own blocker.
        Bitboard b = occ & ~a;
        if (NearestIsA(a, b, raywest[sq]) || NearestIsA(a, b, raysouth[sq])) return CHECK_ROOK_WEST_SOUTH;
        Bitboard ar = attrev[ROOK] | attrev[QUEEN], br = occrev & ~ar;
        if (NearestIsA(ar, br, raywest[rsq]) || NearestIsA(ar, br, raysouth[rsq])) return CHECK_ROOK_EAST_NORTH;
    }
    a = att[BISHOP] | att[QUEEN];
    if (a & bishoplines[sq]) {
        Bitboard b = occ & ~a;
        if (NearestIsA(a, b, raysouthwest[sq]) || NearestIsA(a, b, raysoutheast[sq])) return CHECK_BISHOP_SOUTH;
        Bitboard ar = attrev[BISHOP] | attrev[QUEEN], br = occrev & ~ar;
        if (NearestIsA(ar, br, raysouthwest[rsq]) || NearestIsA(ar, br, raysoutheast[rsq])) return CHECK_BISHOP_NORTH;
    }
    return CHECK_NONE;
}

// The colour asked about need not be the side to move, which lets MakeIfKingSafe test the mover
// after the turn has passed.
int Position::InCheck(int colour) const {
    return colour == WHITE ? AttackCode<BLACK>(wsquare[SLOT_KING]) : AttackCode<WHITE>(bsquare[SLOT_KING]);
}

// The result is the code of the first attacker found, not a number of attackers; Attacks below
// does the counting.
int Position::IsWhiteAttacking(int sq) const { return AttackCode<WHITE>(sq); }
int Position::IsBlackAttacking(int sq) const { return AttackCode<BLACK>(sq); }

namespace {

// Counts the directions among the four given rays whose nearest piece belongs to a.
// Rays 0 and 1 run towards lower squares (normal boards), rays 2 and 3 are used on reversed boards.
inline int CountNearest(Bitboard a, Bitboard b, Bitboard ar, Bitboard br, Bitboard r0, Bitboard r1, Bitboard r2,
                        Bitboard r3) {
    return NearestIsA(a, b, r0) + NearestIsA(a, b, r1) + NearestIsA(ar, br, r2) + NearestIsA(ar, br, r3);
}

}  // namespace

// Packs the attackers of one colour into a word: king in bit 0, queens from bit 1, rooks from bit
// 5, bishops and knights together from bit 9, pawns from bit 14. Two pawns, a knight, a rook and
// the king give 0x8000 + 0x200 + 0x20 + 1 = 0x8221. No field can run into the next: queens, for
// example, reach at most 8 directions in four bits.
int Position::Attacks(int sq, int colour) const {
    const Bitboard* att = pieces(colour);
    const Bitboard* attrev = piecesrev(colour);
    const Bitboard occ = wpieces[0] | bpieces[0];
    const Bitboard occrev = wpiecesrev[0] | bpiecesrev[0];
    const int rsq = 63 - sq;
    int word = 0;
    Bitboard pawns = att[PAWN] & (colour == WHITE ? bpawnattacks[sq] : wpawnattacks[sq]);
    word += 0x4000 * PopCount(pawns);
    word += 0x200 * PopCount(att[KNIGHT] & knightattacks[sq]);
    // Each kind of slider is counted only when one stands on the square's lines (else its count is 0).
    const Bitboard diagonals = bishoplines[sq], lines = rooklines[sq];
    if (att[BISHOP] & diagonals) {
        const Bitboard a = att[BISHOP], ar = attrev[BISHOP];
        // Each direction adds at most one, so a second bishop behind the first is not counted.
        word += 0x200 * CountNearest(a, occ & ~a, ar, occrev & ~ar, raysouthwest[sq], raysoutheast[sq],
                                     raysouthwest[rsq], raysoutheast[rsq]);
    }
    if (att[ROOK] & lines) {
        const Bitboard a = att[ROOK], ar = attrev[ROOK];
        word += 0x20 * CountNearest(a, occ & ~a, ar, occrev & ~ar, raywest[sq], raysouth[sq], raywest[rsq],
                                    raysouth[rsq]);
    }
    // A queen is counted on a line through the own bishops (diagonals) or rooks (ranks and files) before it.
    if (att[QUEEN] & (diagonals | lines)) {
        const Bitboard a = att[QUEEN], ar = attrev[QUEEN];
        if (a & diagonals) {
            // Own bishops are no blockers here: with a bishop on c2 and a queen on b1, e4 gets
            // 0x200 and 2. The reverse does not hold, since a queen in front does block the
            // bishop's count above.
            const Bitboard b = occ & ~(att[BISHOP] | a), br = occrev & ~(attrev[BISHOP] | ar);
            word += 2 * CountNearest(a, b, ar, br, raysouthwest[sq], raysoutheast[sq], raysouthwest[rsq],
                                     raysoutheast[rsq]);
        }
        if (a & lines) {
            const Bitboard b = occ & ~(att[ROOK] | a), br = occrev & ~(attrev[ROOK] | ar);
            word += 2 * CountNearest(a, b, ar, br, raywest[sq], raysouth[sq], raywest[rsq], raysouth[rsq]);
        }
    }
    if (att[KING] & kingattacks[sq]) word += 1;
    return word;
}

// Returns the pieces of the given colour that stand alone between their king and an enemy slider.
Bitboard Position::Pinned(int colour) const {
    const int k = KingSquare(colour);
    const Bitboard* opp = pieces(colour ^ 1);
    const Bitboard own = pieces(colour)[0];
    const Bitboard occ = Occupied();
    // Only sliders that move along the line they share with the king are kept; a rook on a
    // diagonal pins nothing.
    Bitboard sliders = ((opp[ROOK] | opp[QUEEN]) & rooklines[k]) | ((opp[BISHOP] | opp[QUEEN]) & bishoplines[k]);
    Bitboard pinned = 0;
    while (sliders) {
        const int sq = LowestSquare(sliders);
        sliders &= sliders - 1;
        const Bitboard between = betweenmask[k][sq] & occ;
        // The mask leaves out both end squares. Clearing the lowest bit must leave nothing, so
        // exactly one piece is in between: with own men on e2 and e3 between a king on e1 and a
        // rook on e8, neither is pinned. A lone enemy piece there is no pin either.
        if (between && !(between & (between - 1)) && (between & own)) pinned |= between;
    }
    return pinned;
}

// Checks a move from any source against the position as it stands. Whether the own king is left in
// check is not tested here; MakeIfKingSafe does that.
int Position::IsPseudoLegal(Move move) const {
    if (IsNoMove(move)) return 0;
    const int low = MoveLow(move);
    const int to = MoveTo(move);
    const int s = side;
    const Bitboard* own = pieces(s);
    const Bitboard* opp = pieces(s ^ 1);
    const Bitboard occ = own[0] | opp[0];
    const int* sq = squares(s);
    const int* tp = types(s);

    if (IsCastling(low)) {
        if (to != 0) return 0;
        const bool king = IsKingsideCastling(low);
        const int right = king ? KingsideRight(s) : QueensideRight(s);
        // The king's and rook's home squares are not looked up: the castling right stands for
        // them.
        if (!(castle & right)) return 0;
        Bitboard path = s == WHITE ? (king ? wkingsidepath : wqueensidepath) : (king ? bkingsidepath : bqueensidepath);
        if (occ & path) return 0;
        const int e = s == WHITE ? 4 : 60;
        // Only the king's square and the one it crosses are tested, 4 and 5 for White's kingside.
        // An attack on its destination shows up in MakeIfKingSafe, once the king is there.
        const int pass = king ? e + 1 : e - 1;
        if (IsAttackedBy(e, s ^ 1) || IsAttackedBy(pass, s ^ 1)) return 0;
        return 1;
    }
    // This must come before the square is used as an index into the mask tables.
    if (to > 63) return 0;
    const int slot = SlotOf(low);
    if (tp[slot] >= EMPTY) return 0;
    const int from = sq[slot];
    const int type = tp[slot];
    if (!(own[type] & squaremask[from])) return 0;
    const Bitboard tomask = squaremask[to];
    const int forward = s == WHITE ? 8 : -8;

    if (IsPlainMove(low)) {
        if (own[0] & tomask) return 0;
        switch (type) {
            case KING: return (kingattacks[from] & tomask) != 0;
            case KNIGHT: return (knightattacks[from] & tomask) != 0;
            case PAWN: {
                const int r = RankOf(from);
                // A pawn one step from the last rank may move only with a promotion code, so the
                // plain form is refused.
                if (r == (s == WHITE ? 6 : 1)) return 0;
                const Bitboard caps = s == WHITE ? wpawnattacks[from] : bpawnattacks[from];
                // A diagonal pawn step needs an enemy piece on its target; en passant has a code
                // of its own below.
                if (caps & tomask) return (opp[0] & tomask) != 0;
                if (occ & tomask) return 0;
                if (to == from + forward) return 1;
                // The target was found empty above, so the double step has only the square between
                // left to test: 20 for a white pawn from 12 to 28.
                return r == (s == WHITE ? 1 : 6) && to == from + 2 * forward &&
                       !(occ & squaremask[from + forward]);
            }
            default: {
                Bitboard lines = type == BISHOP ? bishoplines[from]
                                 : type == ROOK ? rooklines[from]
                                                : (bishoplines[from] | rooklines[from]);
                if (!(lines & tomask)) return 0;
                return (betweenmask[from][to] & occ) == 0;
            }
        }
    }
    if (IsPromotion(low)) {
        const int nt = PromotedType(low);
        if (type != PAWN || nt < BISHOP || nt > QUEEN) return 0;
        if (RankOf(from) != (s == WHITE ? 6 : 1)) return 0;
        const Bitboard caps = s == WHITE ? wpawnattacks[from] : bpawnattacks[from];
        if (caps & tomask) return (opp[0] & tomask) != 0;
        return to == from + forward && !(occ & tomask);
    }
    if (IsStrictEnPassant(low)) {
        if (type != PAWN || ep == 0) return 0;
        // ep is the square of the pawn to be taken, with 0 for none. The file tests stop a wrap
        // round the edge: 40 is next to 39 in number, but is a6 and not beside h5.
        if (!(ep == from + 1 && FileOf(from) < 7) && !(ep == from - 1 && FileOf(from) > 0)) return 0;
        if (!(opp[PAWN] & squaremask[ep])) return 0;
        // The capturing pawn lands behind the taken one: from e5 (36) with ep at d5 (35) White
        // goes to 43, d6.
        return to == ep + forward && !(occ & tomask);
    }
    return 0;
}

// Finds direct checks by plain moves only. Discovered checks, castling, promotions and en passant
// return 0, so 0 does not prove that the move gives no check.
int Position::IsMoveChecking(Move move) const {
    const int low = MoveLow(move);
    if (!IsPlainMove(low)) return 0;
    const int s = side;
    const int to = MoveTo(move);
    const int slot = low;
    const int type = types(s)[slot];
    const int k = KingSquare(s ^ 1);
    const Bitboard kmask = squaremask[k];
    switch (type) {
        case KING: return 0;
        case PAWN: return ((s == WHITE ? wpawnattacks[to] : bpawnattacks[to]) & kmask) != 0;
        case KNIGHT: return (knightattacks[to] & kmask) != 0;
        default: break;
    }
    const Bitboard occ = wpieces[0] | bpieces[0];
    // Nearest-piece test from the destination towards the king, with the board as it stands before the move.
    bool diag = (type == BISHOP || type == QUEEN) && (bishoplines[to] & kmask);
    bool line = (type == ROOK || type == QUEEN) && (rooklines[to] & kmask);
    if (!diag && !line) return 0;
    // Two squares share at most one line, so this one test serves a queen on either kind of line.
    return (betweenmask[to][k] & occ & ~kmask) == 0;
}

// MakeMove passes the turn, so side ^ 1 is the mover. On success the move stays on the board and
// the caller needs the record to undo it; on failure it is taken back and -1 returned.
int Position::MakeIfKingSafe(MoveStruct& record) {
    const int flags = MakeMove(record);
    if (InCheck(side ^ 1) == CHECK_NONE) return flags;
    UndoMove(record);
    return -1;
}

int Position::MakeIfLegal(MoveStruct& record) { return IsPseudoLegal(record.move) ? MakeIfKingSafe(record) : -1; }

// Leaves the position as it was whatever the answer, but makes the move on the way, so it cannot
// be const.
bool Position::KeepsKingSafe(Move move) {
    MoveStruct scratch;
    scratch.move = move;
    if (MakeIfKingSafe(scratch) < 0) return false;
    UndoMove(scratch);
    return true;
}

// The order matters: only a move that fits the position is tried on the board.
bool Position::IsLegal(Move move) { return IsPseudoLegal(move) && KeepsKingSafe(move); }

// The template's body is in this source file, so both colours are instantiated here for callers
// elsewhere to link to.
template int Position::AttackCode<WHITE>(int) const;
template int Position::AttackCode<BLACK>(int) const;
