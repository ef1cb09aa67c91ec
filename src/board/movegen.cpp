// Pseudo-legal move generation in the engine's fixed order: captures and promotions, quiet moves, evasions.
#include "board/position.h"

namespace {

// Offset order of knight and king moves; both generators keep these orders.
constexpr int kKnightOffsets[8] = {-15, -17, 15, 17, -10, 6, 10, -6};
// Plain additions wrap round the board edge, so each target is also tested against the attack set
// of the square: a king on 7 plus 1 gives 8, on the far side of the next rank, and kingattacks[7]
// leaves it out.
constexpr int kKingOffsets[8] = {-8, -9, -7, 8, 9, 7, 1, -1};

// The slots of the pieces on the squares of b, one bit per slot, so that they are visited in slot order.
inline unsigned SlotMask(const int* board, Bitboard b) {
    // Every square in b must be occupied, as its board entry is used as a shift count. Bits are
    // set in square order but read back lowest slot first, which makes the move order independent
    // of where the pieces stand.
    unsigned slots = 0;
    for (; b; b &= b - 1) slots |= 1u << board[LowestSquare(b)];
    return slots;
}


// Emits the capture at the nearest piece of a ray when that piece is an enemy. Rays towards lower
// squares look at the highest occupied square, rays towards higher squares at the lowest.
inline int CaptureLow(Move* out, int n, int slot, Bitboard ray, Bitboard occ, Bitboard enemy) {
    Bitboard r = ray & occ;
    // An empty ray has to be skipped here: the count-leading-zeros builtin behind HighestSquare is
    // undefined for 0.
    if (r) {
        int t = HighestSquare(r);
        // When the nearest piece is the mover's own, the ray yields nothing, even with an enemy
        // piece behind it.
        if (enemy & squaremask[t]) out[n++] = MoveCode(t, slot);
    }
    return n;
}
inline int CaptureHigh(Move* out, int n, int slot, Bitboard ray, Bitboard occ, Bitboard enemy) {
    Bitboard r = ray & occ;
    if (r) {
        int t = LowestSquare(r);
        if (enemy & squaremask[t]) out[n++] = MoveCode(t, slot);
    }
    return n;
}

// Quiet slide from sq: every empty square up to the first occupied one, nearest first.
inline int SlideLow(Move* out, int n, int slot, int sq, int step, Bitboard ray, Bitboard occ) {
    Bitboard blockers = ray & occ;
    // With no blocker the limit is -1, so t > stop fails before squaremask could be indexed with a
    // negative square. With a blocker on 0 and a rook on 3 stepping by -1, stop is 0 and squares 2
    // and 1 are emitted.
    int stop = blockers ? HighestSquare(blockers) : -1;
    // The ray test ends the slide at the board edge: going west from 10 the squares are 9 and 8,
    // and 7 is refused because it lies on another rank. The step must therefore match the
    // direction of the ray.
    for (int t = sq + step; t > stop && (ray & squaremask[t]); t += step) out[n++] = MoveCode(t, slot);
    return n;
}
inline int SlideHigh(Move* out, int n, int slot, int sq, int step, Bitboard ray, Bitboard occ) {
    Bitboard blockers = ray & occ;
    // 64 plays the part that -1 has in SlideLow: the comparison with stop comes first and keeps t
    // inside the table.
    int stop = blockers ? LowestSquare(blockers) : 64;
    for (int t = sq + step; t < stop && (ray & squaremask[t]); t += step) out[n++] = MoveCode(t, slot);
    return n;
}

// Appends four moves for one target square, the queen first. The caller has already checked that
// the pawn can reach the square.
inline int Promotions(Move* out, int n, int to, int slot) {
    out[n++] = MoveCode(to, PromotionLow(slot, QUEEN));
    out[n++] = MoveCode(to, PromotionLow(slot, KNIGHT));
    out[n++] = MoveCode(to, PromotionLow(slot, ROOK));
    out[n++] = MoveCode(to, PromotionLow(slot, BISHOP));
    return n;
}

}  // namespace

// Writes pseudo-legal moves from out[0] on and returns their number; the own king may be left
// attacked. Pawns come first, then the king, then the other pieces. Promotions by a plain step
// belong here too, and GenNonCaptures leaves them out, so no move appears in both lists.
template <int S>
int Position::GenCaptures(Move* out) const {
    const Bitboard* own = pieces(S);
    const Bitboard enemy = pieces(S ^ 1)[0];
    const Bitboard occ = own[0] | enemy;
    const int* sq = squares(S);
    const int* tp = types(S);
    int n = 0;
    // The pawns that may have something to emit: an enemy piece diagonally ahead, a step to the last rank,
    // or a pawn beside them that may be taken en passant. The others are passed over: the slots of the
    // active ones are collected from the board and visited in slot order.
    constexpr Bitboard fileA = 0x0101010101010101ULL, fileH = 0x8080808080808080ULL;
    // Shifts the enemy set back onto the squares a pawn would capture from. For White, a capture
    // to s + 7 is found by enemy >> 7; the file masks remove wrapped squares, such as an enemy on
    // 39 landing on 32, at the opposite edge of the same rank.
    const Bitboard mayTake = S == WHITE ? ((enemy >> 7) & ~fileA) | ((enemy >> 9) & ~fileH)
                                        : ((enemy << 7) & ~fileH) | ((enemy << 9) & ~fileA);
    // ep is the square of the pawn that made the double step, not the square it passed, and 0
    // means none. Its neighbours may wrap: with ep 24, square 23 is picked as well, but the file
    // tests in the loop refuse it.
    const Bitboard active = own[PAWN] & (mayTake | (S == WHITE ? 0x00FF000000000000ULL : 0xFF00ULL) |
                                         (ep ? squaremask[ep - 1] | squaremask[ep + 1] : 0));
    unsigned pawnSlots = SlotMask(board, active);
    // The pieces after the king, in slot order too (a promoted piece keeps its pawn slot).
    unsigned pieceSlots = SlotMask(board, own[0] & ~own[PAWN]) & ~(1u << SLOT_KING);

    for (; pawnSlots; pawnSlots &= pawnSlots - 1) {
        const int slot = __builtin_ctz(pawnSlots);
        const int s = sq[slot];
        const int f = FileOf(s);
        // Ranks count from 0, so 6 is White's last rank before promotion and 1 is Black's.
        if (RankOf(s) != (S == WHITE ? 6 : 1)) {
            if (S == WHITE) {
                if (f > 0 && (enemy & squaremask[s + 7])) out[n++] = MoveCode(s + 7, slot);
                if (f < 7 && (enemy & squaremask[s + 9])) out[n++] = MoveCode(s + 9, slot);
                if (ep) {
                    // The capturing pawn lands behind the enemy pawn: from 36 with ep 35 it goes
                    // to 43, which is 36 + 7. The target square is empty, so the move needs its
                    // own code for MakeMoveT to choose MakeEnPassant, which removes the pawn from
                    // 35.
                    if (ep == s + 1 && f < 7) out[n++] = MoveCode(s + 9, EnPassantLow(slot));
                    if (ep == s - 1 && f > 0) out[n++] = MoveCode(s + 7, EnPassantLow(slot));
                }
            } else {
                if (f < 7 && (enemy & squaremask[s - 7])) out[n++] = MoveCode(s - 7, slot);
                if (f > 0 && (enemy & squaremask[s - 9])) out[n++] = MoveCode(s - 9, slot);
                if (ep) {
                    if (ep == s + 1 && f < 7) out[n++] = MoveCode(s - 7, EnPassantLow(slot));
                    if (ep == s - 1 && f > 0) out[n++] = MoveCode(s - 9, EnPassantLow(slot));
                }
            }
        } else if (S == WHITE) {
            // The step forward needs an empty square, hence occ, while the two captures need an
            // enemy piece. One pawn can add up to twelve moves here.
            if (!(occ & squaremask[s + 8])) n = Promotions(out, n, s + 8, slot);
            if (f > 0 && (enemy & squaremask[s + 7])) n = Promotions(out, n, s + 7, slot);
            if (f < 7 && (enemy & squaremask[s + 9])) n = Promotions(out, n, s + 9, slot);
        } else {
            if (!(occ & squaremask[s - 8])) n = Promotions(out, n, s - 8, slot);
            if (f < 7 && (enemy & squaremask[s - 7])) n = Promotions(out, n, s - 7, slot);
            if (f > 0 && (enemy & squaremask[s - 9])) n = Promotions(out, n, s - 9, slot);
        }
    }

    const int k = sq[SLOT_KING];
    Bitboard targets = kingattacks[k] & enemy;
    if (targets)
        for (int off : kKingOffsets) {
            const int t = k + off;
            // The range test must precede the table lookup, since k + off can fall below 0 or
            // above 63. The literal 0 is the king's slot and has to agree with SLOT_KING. Whether
            // the target is defended is not looked at.
            if (t >= 0 && t < 64 && (targets & squaremask[t])) out[n++] = MoveCode(t, 0);
        }

    for (; pieceSlots; pieceSlots &= pieceSlots - 1) {
        const int slot = __builtin_ctz(pieceSlots);
        // The type is read from the slot rather than inferred from its number, because
        // MakePromotion changes the type and keeps the slot.
        const int t = tp[slot];
        const int s = sq[slot];
        if (t == KNIGHT) {
            Bitboard nt = knightattacks[s] & enemy;
            if (nt)
                for (int off : kKnightOffsets) {
                    const int to = s + off;
                    if (to >= 0 && to < 64 && (nt & squaremask[to])) out[n++] = MoveCode(to, slot);
                }
            continue;
        }
        // A queen passes through both this block and the diagonal one, so its straight captures
        // precede its diagonal ones.
        if (t == ROOK || t == QUEEN) {
            n = CaptureLow(out, n, slot, raywest[s], occ, enemy);
            n = CaptureHigh(out, n, slot, rayeast[s], occ, enemy);
            n = CaptureLow(out, n, slot, raysouth[s], occ, enemy);
            n = CaptureHigh(out, n, slot, raynorth[s], occ, enemy);
        }
        if (t == BISHOP || t == QUEEN) {
            n = CaptureLow(out, n, slot, raysoutheast[s], occ, enemy);
            n = CaptureHigh(out, n, slot, raynorthwest[s], occ, enemy);
            n = CaptureLow(out, n, slot, raysouthwest[s], occ, enemy);
            n = CaptureHigh(out, n, slot, raynortheast[s], occ, enemy);
        }
    }
    return n;
}

// Emits pawn steps, castling, piece moves and lastly king moves, unlike GenCaptures, where the
// king precedes the pieces. The caller's buffer needs room for the whole list, as nothing here
// checks its size.
template <int S>
int Position::GenNonCaptures(Move* out) const {
    const Bitboard* own = pieces(S);
    const Bitboard occ = own[0] | pieces(S ^ 1)[0];
    const int* sq = squares(S);
    const int* tp = types(S);
    int n = 0;
    constexpr int up = S == WHITE ? 8 : -8;
    // The pawns and then the pieces after the king, each in slot order (a promoted piece keeps its pawn slot).
    unsigned pawnSlots = SlotMask(board, own[PAWN]);
    unsigned pieceSlots = SlotMask(board, own[0] & ~own[PAWN]) & ~(1u << SLOT_KING);

    for (; pawnSlots; pawnSlots &= pawnSlots - 1) {
        const int slot = __builtin_ctz(pawnSlots);
        const int s = sq[slot];
        const int r = RankOf(s);
        // A pawn here can only step onto the last rank, and GenCaptures emits that as promotions;
        // without the skip it would also appear as an ordinary move.
        if (r == (S == WHITE ? 6 : 1)) continue;
        if (!(occ & squaremask[s + up])) {
            out[n++] = MoveCode(s + up, slot);
            // Nested under the single step, so the square passed over is already known to be
            // empty. MakeNormal recognises the difference of 16 and may set ep.
            if (r == (S == WHITE ? 1 : 6) && !(occ & squaremask[s + 2 * up])) out[n++] = MoveCode(s + 2 * up, slot);
        }
    }

    if (S == WHITE) {
        // Cheap tests come first, the attack tests last. The king's square and the one it crosses
        // must not be attacked; its arrival square, 6, is not tested here, the move being
        // pseudo-legal.
        if ((castle & WHITE_KINGSIDE) && !(occ & wkingsidepath) && !IsBlackAttacking(4) && !IsBlackAttacking(5))
            out[n++] = CASTLE_KINGSIDE;
        // Only 4 and 3 are tested for attack, as the king never crosses 1; that square matters to
        // the rook alone.
        if ((castle & WHITE_QUEENSIDE) && !(occ & wqueensidepath) && !IsBlackAttacking(4) && !IsBlackAttacking(3))
            out[n++] = CASTLE_QUEENSIDE;
    } else {
        if ((castle & BLACK_KINGSIDE) && !(occ & bkingsidepath) && !IsWhiteAttacking(60) && !IsWhiteAttacking(61))
            out[n++] = CASTLE_KINGSIDE;
        if ((castle & BLACK_QUEENSIDE) && !(occ & bqueensidepath) && !IsWhiteAttacking(60) && !IsWhiteAttacking(59))
            out[n++] = CASTLE_QUEENSIDE;
    }

    const Bitboard empty = ~occ;
    for (; pieceSlots; pieceSlots &= pieceSlots - 1) {
        const int slot = __builtin_ctz(pieceSlots);
        const int t = tp[slot];
        const int s = sq[slot];
        if (t == KNIGHT) {
            Bitboard nt = knightattacks[s] & empty;
            if (nt)
                for (int off : kKnightOffsets) {
                    const int to = s + off;
                    if (to >= 0 && to < 64 && (nt & squaremask[to])) out[n++] = MoveCode(to, slot);
                }
            continue;
        }
        if (t == ROOK || t == QUEEN) {
            n = SlideLow(out, n, slot, s, -1, raywest[s], occ);
            n = SlideHigh(out, n, slot, s, 1, rayeast[s], occ);
            n = SlideLow(out, n, slot, s, -8, raysouth[s], occ);
            n = SlideHigh(out, n, slot, s, 8, raynorth[s], occ);
        }
        if (t == BISHOP || t == QUEEN) {
            // Each pair of diagonals runs in the opposite order to GenCaptures: here the ray
            // towards higher squares comes first.
            n = SlideHigh(out, n, slot, s, 7, raynorthwest[s], occ);
            n = SlideLow(out, n, slot, s, -7, raysoutheast[s], occ);
            n = SlideHigh(out, n, slot, s, 9, raynortheast[s], occ);
            n = SlideLow(out, n, slot, s, -9, raysouthwest[s], occ);
        }
    }

    const int k = sq[SLOT_KING];
    Bitboard targets = kingattacks[k] & empty;
    if (targets)
        for (int off : kKingOffsets) {
            const int t = k + off;
            if (t >= 0 && t < 64 && (targets & squaremask[t])) out[n++] = MoveCode(t, 0);
        }
    return n;
}

// The colour is chosen once here, so inside the generators it is a compile-time constant and the
// branches on S need no run-time test.
int Position::CaptureMoves(Move* out) const {
    return side == WHITE ? GenCaptures<WHITE>(out) : GenCaptures<BLACK>(out);
}

int Position::NonCaptureMoves(Move* out) const {
    return side == WHITE ? GenNonCaptures<WHITE>(out) : GenNonCaptures<BLACK>(out);
}

// Gives the squares that matter for answering a check on the side to move. For a pawn or knight
// these are the checkers themselves, found by looking outwards from the king's square; an unlisted
// code gives the empty set.
Bitboard Position::EvasionMask(int check) const {
    const int k = KingSquare(side);
    const Bitboard* opp = pieces(side ^ 1);
    switch (check) {
        case CHECK_PAWN_OR_KING: return opp[PAWN] & (side == WHITE ? wpawnattacks[k] : bpawnattacks[k]);
        case CHECK_KNIGHT: return opp[KNIGHT] & knightattacks[k];
        // The code does not tell which of the two lines the check comes along, so both whole rays
        // are returned. The mask is thus wider than needed: a check from the west also lets
        // southern squares through.
        case CHECK_ROOK_WEST_SOUTH: return raywest[k] | raysouth[k];
        case CHECK_ROOK_EAST_NORTH: return rayeast[k] | raynorth[k];
        case CHECK_BISHOP_SOUTH: return raysouthwest[k] | raysoutheast[k];
        case CHECK_BISHOP_NORTH: return raynorthwest[k] | raynortheast[k];
        default: return 0;
    }
}

// Generates the full capture list into a local buffer and keeps what MayEvade accepts, in
// unchanged order. The check code must describe the current position, since the mask is built from
// it.
int Position::OutOfCheckCaptures(Move* out, int check) const {
    Move all[MAX_MOVES];
    const int total = CaptureMoves(all);
    const Bitboard target = EvasionMask(check);
    int n = 0;
    for (int i = 0; i < total; ++i) {
        if (MayEvade(all[i], target)) out[n++] = all[i];
    }
    return n;
}

int Position::OutOfCheckNonCaptures(Move* out, int check) const {
    Move all[MAX_MOVES];
    const int total = NonCaptureMoves(all);
    const Bitboard target = EvasionMask(check);
    int n = 0;
    for (int i = 0; i < total; ++i) {
        if (MayEvade(all[i], target)) out[n++] = all[i];
    }
    return n;
}

// Captures always precede quiet moves: the second generator writes at out + n, directly after the
// first list. With a check code both halves are filtered, but the result is still pseudo-legal.
int Position::AllMoves(Move* out, int check) const {
    if (check == CHECK_NONE) {
        int n = CaptureMoves(out);
        return n + NonCaptureMoves(out + n);
    }
    int n = OutOfCheckCaptures(out, check);
    return n + OutOfCheckNonCaptures(out + n, check);
}

// Every candidate goes through KeepsKingSafe, even after the evasion filter, because that filter's
// masks are coarse. A return of 0 means mate or stalemate, depending on whether the side to move
// is in check.
int Position::LegalMoves(Move* out) {
    Move all[MAX_MOVES];
    const int total = AllMoves(all, InCheck(side));
    int n = 0;
    for (int i = 0; i < total; ++i)
        if (KeepsKingSafe(all[i])) out[n++] = all[i];
    return n;
}
