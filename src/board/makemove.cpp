// Making and unmaking moves: every bitboard, piece list, counter and key is updated incrementally.
#include "board/position.h"

namespace {

constexpr int kKingsideRight[2] = {KingsideRight(WHITE), KingsideRight(BLACK)};
constexpr int kQueensideRight[2] = {QueensideRight(WHITE), QueensideRight(BLACK)};

// Toggles a square in a colour's set t and in the reversed copy.
inline void Toggle(Bitboard* pc, Bitboard* pr, int t, Bitboard m, Bitboard mr) {
    pc[t] ^= m;
    pr[t] ^= mr;
}

// The squares of a castling: the king from e1/e8 two squares aside, the corner rook next to it.
struct CastleSquares {
    int kingFrom, kingTo, rookFrom, rookTo, rookSlot;
};
constexpr CastleSquares CastlingOf(int side, bool kingside) {
    const int e = side == WHITE ? 4 : 60;
    return kingside ? CastleSquares{e, e + 2, e + 3, e + 1, SLOT_KING_ROOK}
                    : CastleSquares{e, e - 2, e - 4, e - 1, SLOT_QUEEN_ROOK};
}

}  // namespace

template <int S>
int Position::MakeMoveT(MoveStruct& r) {
    constexpr int O = S ^ 1;
    r.castle = castle;
    r.ep = ep;
    r.code = code;
    r.pawncode = pawncode;
    int flags = 0;
    if (ep) {
        code ^= zobrist[ep * 16];
        ep = 0;
    }
    Bitboard* own = S ? bpieces : wpieces;
    Bitboard* ownr = S ? bpiecesrev : wpiecesrev;
    Bitboard* opp = O ? bpieces : wpieces;
    Bitboard* oppr = O ? bpiecesrev : wpiecesrev;
    int* sq = S ? bsquare : wsquare;
    int* tp = S ? btype : wtype;
    int* otp = O ? btype : wtype;
    int& mat = S ? bmaterial : wmaterial;
    int& pmat = S ? bpmaterial : wpmaterial;
    int& omat = O ? bmaterial : wmaterial;
    int& opmat = O ? bpmaterial : wpmaterial;

    const int low = MoveLow(r.move);
    const int to = MoveTo(r.move);

    auto dropRights = [&](int rights) {
        int held = castle & rights;
        if (!held) return;
        for (int i = 0; i < 4; ++i)
            if (held & (1 << i)) code ^= castlezobrist[i];
        castle &= ~held;
        flags |= MF_RIGHTS;
    };
    auto captureTest = [&]() {
        const Bitboard tm = squaremask[to];
        if (!(opp[0] & tm)) {
            r.capslot = 16;
            return;
        }
        const int cs = board[to];
        const int ct = otp[cs];
        r.capslot = cs;
        r.captype = ct;
        const Bitboard tmr = squaremaskrev[to];
        if (ct == PAWN) {
            --opmat;
            pawncode ^= pawnzobrist[to];
        } else {
            omat -= piecevalue[ct];
        }
        Toggle(opp, oppr, 0, tm, tmr);
        Toggle(opp, oppr, ct, tm, tmr);
        code ^= zobrist[to * 16 + O * 8 + ct];
        otp[cs] += 32;
        if (castle & (kKingsideRight[O] | kQueensideRight[O])) {
            if (to == (O == WHITE ? 7 : 63)) dropRights(kKingsideRight[O]);
            if (to == (O == WHITE ? 0 : 56)) dropRights(kQueensideRight[O]);
        }
        flags |= MF_CAPTURE;
    };

    if (IsPlainMove(low)) {
        const int slot = low;
        const int mt = tp[slot];
        const int f = sq[slot];
        r.from = f;
        captureTest();
        const Bitboard m = squaremask[f] | squaremask[to];
        const Bitboard mr = squaremaskrev[f] | squaremaskrev[to];
        Toggle(own, ownr, 0, m, mr);
        Toggle(own, ownr, mt, m, mr);
        code ^= zobrist[f * 16 + S * 8 + mt] ^ zobrist[to * 16 + S * 8 + mt];
        if (mt == PAWN) {
            flags |= MF_PAWN;
            pawncode ^= pawnzobrist[f] ^ pawnzobrist[to];
            if (to - f == 16 || f - to == 16) {
                const int file = FileOf(to);
                const Bitboard op = opp[PAWN];
                if ((file > 0 && (op & squaremask[to - 1])) || (file < 7 && (op & squaremask[to + 1]))) {
                    ep = to;
                    code ^= zobrist[to * 16];
                }
            }
        }
        sq[slot] = to;
        if (castle & (kKingsideRight[S] | kQueensideRight[S])) {
            if (slot == SLOT_KING)
                dropRights(kKingsideRight[S] | kQueensideRight[S]);
            else if (slot == SLOT_QUEEN_ROOK)
                dropRights(kQueensideRight[S]);
            else if (slot == SLOT_KING_ROOK)
                dropRights(kKingsideRight[S]);
        }
        board[f] = EMPTY;
        board[to] = slot;
    } else if (IsPromotion(low)) {
        const int slot = SlotOf(low);
        const int f = sq[slot];
        const int nt = PromotedType(low);
        r.from = f;
        captureTest();
        --pmat;
        mat += piecevalue[nt];
        Toggle(own, ownr, PAWN, squaremask[f], squaremaskrev[f]);
        Toggle(own, ownr, nt, squaremask[to], squaremaskrev[to]);
        Toggle(own, ownr, 0, squaremask[f] | squaremask[to], squaremaskrev[f] | squaremaskrev[to]);
        code ^= zobrist[f * 16 + S * 8 + PAWN] ^ zobrist[to * 16 + S * 8 + nt];
        pawncode ^= pawnzobrist[f];
        tp[slot] = nt;
        sq[slot] = to;
        board[f] = EMPTY;
        board[to] = slot;
        flags |= MF_PAWN | MF_PROMOTION;
    } else if (IsEnPassant(low)) {
        const int slot = SlotOf(low);
        const int f = sq[slot];
        const int c = S == WHITE ? to - 8 : to + 8;
        r.from = f;
        r.captype = PAWN;
        r.capslot = board[c];
        --opmat;
        Toggle(opp, oppr, 0, squaremask[c], squaremaskrev[c]);
        Toggle(opp, oppr, PAWN, squaremask[c], squaremaskrev[c]);
        otp[r.capslot] += 32;
        code ^= zobrist[c * 16 + O * 8 + PAWN] ^ zobrist[f * 16 + S * 8 + PAWN] ^ zobrist[to * 16 + S * 8 + PAWN];
        pawncode ^= pawnzobrist[to] ^ pawnzobrist[f] ^ pawnzobrist[c];
        const Bitboard m = squaremask[f] | squaremask[to];
        const Bitboard mr = squaremaskrev[f] | squaremaskrev[to];
        Toggle(own, ownr, 0, m, mr);
        Toggle(own, ownr, PAWN, m, mr);
        sq[slot] = to;
        board[c] = EMPTY;
        board[f] = EMPTY;
        board[to] = slot;
        flags = MF_CAPTURE | MF_PAWN;
    } else {
        const CastleSquares cs = CastlingOf(S, IsKingsideCastling(low));
        const int e = cs.kingFrom, kt = cs.kingTo, rf = cs.rookFrom, rt = cs.rookTo, rs = cs.rookSlot;
        sq[SLOT_KING] = kt;
        sq[rs] = rt;
        board[e] = EMPTY;
        board[rf] = EMPTY;
        board[kt] = SLOT_KING;
        board[rt] = rs;
        const Bitboard km = squaremask[e] | squaremask[kt], kmr = squaremaskrev[e] | squaremaskrev[kt];
        const Bitboard rm = squaremask[rf] | squaremask[rt], rmr = squaremaskrev[rf] | squaremaskrev[rt];
        Toggle(own, ownr, 0, km | rm, kmr | rmr);
        Toggle(own, ownr, KING, km, kmr);
        Toggle(own, ownr, ROOK, rm, rmr);
        code ^= zobrist[e * 16 + S * 8 + KING] ^ zobrist[kt * 16 + S * 8 + KING] ^ zobrist[rf * 16 + S * 8 + ROOK] ^
                zobrist[rt * 16 + S * 8 + ROOK];
        dropRights(kKingsideRight[S] | kQueensideRight[S]);
        flags = MF_CASTLE | MF_RIGHTS;
    }
    side = O;
    code = ~code;
    return flags;
}

template <int S>
void Position::UndoMoveT(const MoveStruct& r) {
    constexpr int O = S ^ 1;
    castle = r.castle;
    ep = r.ep;
    code = r.code;
    pawncode = r.pawncode;
    Bitboard* own = S ? bpieces : wpieces;
    Bitboard* ownr = S ? bpiecesrev : wpiecesrev;
    Bitboard* opp = O ? bpieces : wpieces;
    Bitboard* oppr = O ? bpiecesrev : wpiecesrev;
    int* sq = S ? bsquare : wsquare;
    int* tp = S ? btype : wtype;
    int* otp = O ? btype : wtype;
    int& mat = S ? bmaterial : wmaterial;
    int& pmat = S ? bpmaterial : wpmaterial;
    int& omat = O ? bmaterial : wmaterial;
    int& opmat = O ? bpmaterial : wpmaterial;
    const int low = MoveLow(r.move);
    const int to = MoveTo(r.move);

    auto giveBack = [&]() {
        if (r.capslot >= 16) {
            board[to] = EMPTY;
            return;
        }
        const int ct = r.captype;
        if (ct == PAWN)
            ++opmat;
        else
            omat += piecevalue[ct];
        Toggle(opp, oppr, 0, squaremask[to], squaremaskrev[to]);
        Toggle(opp, oppr, ct, squaremask[to], squaremaskrev[to]);
        otp[r.capslot] -= 32;
        board[to] = r.capslot;
    };

    if (IsPlainMove(low)) {
        const int slot = low;
        const int mt = tp[slot];
        giveBack();
        const int f = r.from;
        sq[slot] = f;
        const Bitboard m = squaremask[f] | squaremask[to];
        const Bitboard mr = squaremaskrev[f] | squaremaskrev[to];
        Toggle(own, ownr, 0, m, mr);
        Toggle(own, ownr, mt, m, mr);
        board[f] = slot;
    } else if (IsPromotion(low)) {
        const int slot = SlotOf(low);
        const int nt = tp[slot];
        const int f = r.from;
        giveBack();
        tp[slot] = PAWN;
        sq[slot] = f;
        mat -= piecevalue[nt];
        ++pmat;
        Toggle(own, ownr, nt, squaremask[to], squaremaskrev[to]);
        Toggle(own, ownr, PAWN, squaremask[f], squaremaskrev[f]);
        Toggle(own, ownr, 0, squaremask[f] | squaremask[to], squaremaskrev[f] | squaremaskrev[to]);
        board[f] = slot;
    } else if (IsEnPassant(low)) {
        const int slot = SlotOf(low);
        const int f = r.from;
        const int c = S == WHITE ? to - 8 : to + 8;
        ++opmat;
        Toggle(opp, oppr, 0, squaremask[c], squaremaskrev[c]);
        Toggle(opp, oppr, PAWN, squaremask[c], squaremaskrev[c]);
        otp[r.capslot] -= 32;
        board[c] = r.capslot;
        const Bitboard m = squaremask[f] | squaremask[to];
        const Bitboard mr = squaremaskrev[f] | squaremaskrev[to];
        Toggle(own, ownr, 0, m, mr);
        Toggle(own, ownr, PAWN, m, mr);
        sq[slot] = f;
        board[to] = EMPTY;
        board[f] = slot;
    } else {
        const CastleSquares cs = CastlingOf(S, IsKingsideCastling(low));
        const int e = cs.kingFrom, kt = cs.kingTo, rf = cs.rookFrom, rt = cs.rookTo, rs = cs.rookSlot;
        sq[SLOT_KING] = e;
        sq[rs] = rf;
        board[kt] = EMPTY;
        board[rt] = EMPTY;
        board[e] = SLOT_KING;
        board[rf] = rs;
        const Bitboard km = squaremask[e] | squaremask[kt], kmr = squaremaskrev[e] | squaremaskrev[kt];
        const Bitboard rm = squaremask[rf] | squaremask[rt], rmr = squaremaskrev[rf] | squaremaskrev[rt];
        Toggle(own, ownr, 0, km | rm, kmr | rmr);
        Toggle(own, ownr, KING, km, kmr);
        Toggle(own, ownr, ROOK, rm, rmr);
    }
    side = S;
}

int Position::MakeMove(MoveStruct& record) {
    return side == WHITE ? MakeMoveT<WHITE>(record) : MakeMoveT<BLACK>(record);
}

void Position::UndoMove(const MoveStruct& record) {
    if (side == BLACK)
        UndoMoveT<WHITE>(record);
    else
        UndoMoveT<BLACK>(record);
}

void Position::MakeNullMove(MoveStruct& record) {
    record.ep = ep;
    record.code = code;
    if (ep) {
        code ^= zobrist[ep * 16];
        ep = 0;
    }
    side ^= 1;
    code = ~code;
}

uint64_t Position::KeyAfter(Move move) const {
    const int s = side, o = side ^ 1;
    const int low = MoveLow(move);
    const int to = MoveTo(move);
    uint64_t key = code;
    if (ep) key ^= zobrist[ep * 16];
    int lost = 0;  // castling rights the move takes away
    if (IsCastling(low)) {
        const CastleSquares cs = CastlingOf(s, IsKingsideCastling(low));
        key ^= zobrist[cs.kingFrom * 16 + s * 8 + KING] ^ zobrist[cs.kingTo * 16 + s * 8 + KING] ^
               zobrist[cs.rookFrom * 16 + s * 8 + ROOK] ^ zobrist[cs.rookTo * 16 + s * 8 + ROOK];
        lost = kKingsideRight[s] | kQueensideRight[s];
    } else {
        const int slot = SlotOf(low);
        const int from = squares(s)[slot];
        const int type = types(s)[slot];
        if (IsEnPassant(low)) {
            const int c = s == WHITE ? to - 8 : to + 8;
            key ^= zobrist[c * 16 + o * 8 + PAWN] ^ zobrist[from * 16 + s * 8 + PAWN] ^ zobrist[to * 16 + s * 8 + PAWN];
        } else {
            if (pieces(o)[0] & squaremask[to]) {
                key ^= zobrist[to * 16 + o * 8 + types(o)[board[to]]];
                if (to == (o == WHITE ? 7 : 63)) lost |= kKingsideRight[o];
                if (to == (o == WHITE ? 0 : 56)) lost |= kQueensideRight[o];
            }
            const int newType = IsPromotion(low) ? PromotedType(low) : type;
            key ^= zobrist[from * 16 + s * 8 + type] ^ zobrist[to * 16 + s * 8 + newType];
            if (IsPlainMove(low)) {
                if (type == PAWN && (to - from == 16 || from - to == 16)) {
                    const Bitboard op = pieces(o)[PAWN];
                    const int file = FileOf(to);
                    if ((file > 0 && (op & squaremask[to - 1])) || (file < 7 && (op & squaremask[to + 1])))
                        key ^= zobrist[to * 16];
                }
                if (slot == SLOT_KING)
                    lost |= kKingsideRight[s] | kQueensideRight[s];
                else if (slot == SLOT_QUEEN_ROOK)
                    lost |= kQueensideRight[s];
                else if (slot == SLOT_KING_ROOK)
                    lost |= kKingsideRight[s];
            }
        }
    }
    lost &= castle;
    for (int i = 0; lost; ++i, lost >>= 1)
        if (lost & 1) key ^= castlezobrist[i];
    return ~key;
}
