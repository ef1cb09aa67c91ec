// Making and unmaking moves, one pair of routines per kind of move (ordinary, promotion, en passant, castling)
// over the same toggles: every bitboard, piece list, counter and key is updated incrementally.
#include "board/position.h"

namespace {

constexpr int kKingsideRight[2] = {KingsideRight(WHITE), KingsideRight(BLACK)};
constexpr int kQueensideRight[2] = {QueensideRight(WHITE), QueensideRight(BLACK)};
constexpr int kBothRights[2] = {KingsideRight(WHITE) | QueensideRight(WHITE), KingsideRight(BLACK) | QueensideRight(BLACK)};

// The squares of a castling: the king from e1/e8 two squares aside, the corner rook next to it.
struct CastleSquares {
    int kingFrom, kingTo, rookFrom, rookTo, rookSlot;
};
// White king side gives king 4 to 6 and rook 7 to 5; queen side gives king 4 to 2 and rook 0 to 3.
// Black's squares are 56 higher.
constexpr CastleSquares CastlingOf(int side, bool kingside) {
    const int e = side == WHITE ? 4 : 60;
    return kingside ? CastleSquares{e, e + 2, e + 3, e + 1, SLOT_KING_ROOK}
                    : CastleSquares{e, e - 2, e - 4, e - 1, SLOT_QUEEN_ROOK};
}

inline uint64_t PieceKey(int colour, int type, int sq) { return zobrist[sq * 16 + colour * 8 + type]; }

// One colour's part of the position: its sets and their reversed copies, its slots and its counters.
template <int C>
struct Army {
    Bitboard* set;
    Bitboard* rev;
    int* square;
    int* type;
    int& material;
    int& pawns;
    explicit Army(Position& p)
        : set(C ? p.bpieces : p.wpieces), rev(C ? p.bpiecesrev : p.wpiecesrev), square(C ? p.bsquare : p.wsquare),
          type(C ? p.btype : p.wtype), material(C ? p.bmaterial : p.wmaterial), pawns(C ? p.bpmaterial : p.wpmaterial) {}
    // Puts a piece of type t on the squares of m or takes it off them (the sets of all pieces and of t).
    void Flip(int t, Bitboard m, Bitboard mr) {
        set[0] ^= m;
        set[t] ^= m;
        rev[0] ^= mr;
        rev[t] ^= mr;
    }
    void Flip(int t, int sq) { Flip(t, squaremask[sq], squaremaskrev[sq]); }
    // Moves a piece of type t between two squares in the sets.
    void Shift(int t, int from, int to) {
        Flip(t, squaremask[from] | squaremask[to], squaremaskrev[from] | squaremaskrev[to]);
    }
    void Count(int t, int delta) {
        if (t == PAWN)
            pawns += delta;
        else
            material += delta * piecevalue[t];
    }
};

// Clears the castling rights of the set that are still held, with their keys; flags gains MF_RIGHTS then.
inline void DropRights(Position& p, int rights, int& flags) {
    const int held = p.castle & rights;
    if (!held) return;
    for (int i = 0; i < 4; ++i)
        if (held & (1 << i)) p.code ^= castlezobrist[i];
    p.castle &= ~held;
    flags |= MF_RIGHTS;
}

// Takes the enemy piece standing on `to` off the board, if there is one, and records it (capslot 16 when
// there is none). A rook taken on its corner takes the castling right with it.
template <int S>
inline void TakeOnDestination(Position& p, MoveStruct& r, int to, int& flags) {
    constexpr int O = S ^ 1;
    Army<O> opp(p);
    if (!(opp.set[0] & squaremask[to])) {
        r.capslot = 16;
        return;
    }
    const int slot = p.board[to];
    const int t = opp.type[slot];
    r.capslot = slot;
    r.captype = t;
    opp.Count(t, -1);
    opp.Flip(t, to);
    opp.type[slot] += 32;
    p.code ^= PieceKey(O, t, to);
    if (t == PAWN) p.pawncode ^= pawnzobrist[to];
    if (to == (O == WHITE ? 7 : 63)) DropRights(p, kKingsideRight[O], flags);
    if (to == (O == WHITE ? 0 : 56)) DropRights(p, kQueensideRight[O], flags);
    flags |= MF_CAPTURE;
}

// Puts a piece taken on `sq` back (the undo of a capture).
template <int S>
inline void GiveBack(Position& p, const MoveStruct& r, int sq) {
    Army<S ^ 1> opp(p);
    opp.Count(r.captype, +1);
    opp.Flip(r.captype, sq);
    opp.type[r.capslot] -= 32;
    p.board[sq] = r.capslot;
}

// An ordinary move of the piece in a slot, capture or not; a pawn's double step may open en passant.
template <int S>
int MakeNormal(Position& p, MoveStruct& r, int slot, int to) {
    Army<S> own(p);
    const int t = own.type[slot];
    const int from = own.square[slot];
    int flags = 0;
    r.from = from;
    TakeOnDestination<S>(p, r, to, flags);
    own.Shift(t, from, to);
    own.square[slot] = to;
    p.board[from] = EMPTY;
    p.board[to] = slot;
    p.code ^= PieceKey(S, t, from) ^ PieceKey(S, t, to);
    if (t == PAWN) {
        flags |= MF_PAWN;
        p.pawncode ^= pawnzobrist[from] ^ pawnzobrist[to];
        // En passant only where an enemy pawn stands beside the pawn that made the double step.
        if (to - from == 16 || from - to == 16) {
            const Bitboard enemyPawns = Army<S ^ 1>(p).set[PAWN];
            const int file = FileOf(to);
            if ((file > 0 && (enemyPawns & squaremask[to - 1])) || (file < 7 && (enemyPawns & squaremask[to + 1]))) {
                p.ep = to;
                p.code ^= zobrist[to * 16];
            }
        }
    }
    if (slot == SLOT_KING)
        DropRights(p, kBothRights[S], flags);
    else if (slot == SLOT_QUEEN_ROOK)
        DropRights(p, kQueensideRight[S], flags);
    else if (slot == SLOT_KING_ROOK)
        DropRights(p, kKingsideRight[S], flags);
    return flags;
}

template <int S>
void UndoNormal(Position& p, const MoveStruct& r, int slot, int to) {
    Army<S> own(p);
    own.Shift(own.type[slot], r.from, to);
    own.square[slot] = r.from;
    p.board[r.from] = slot;
    if (r.capslot < 16)
        GiveBack<S>(p, r, to);
    else
        p.board[to] = EMPTY;
}

// A pawn's step or capture onto the last rank: the slot keeps the piece under its new type.
template <int S>
int MakePromotion(Position& p, MoveStruct& r, int slot, int to, int newType) {
    Army<S> own(p);
    const int from = own.square[slot];
    int flags = MF_PAWN | MF_PROMOTION;
    r.from = from;
    TakeOnDestination<S>(p, r, to, flags);
    own.Flip(PAWN, from);
    own.Flip(newType, to);
    own.Count(PAWN, -1);
    own.Count(newType, +1);
    own.type[slot] = newType;
    own.square[slot] = to;
    p.board[from] = EMPTY;
    p.board[to] = slot;
    p.code ^= PieceKey(S, PAWN, from) ^ PieceKey(S, newType, to);
    p.pawncode ^= pawnzobrist[from];
    return flags;
}

template <int S>
void UndoPromotion(Position& p, const MoveStruct& r, int slot, int to) {
    Army<S> own(p);
    const int newType = own.type[slot];
    own.Flip(newType, to);
    own.Flip(PAWN, r.from);
    own.Count(newType, -1);
    own.Count(PAWN, +1);
    own.type[slot] = PAWN;
    own.square[slot] = r.from;
    p.board[r.from] = slot;
    if (r.capslot < 16)
        GiveBack<S>(p, r, to);
    else
        p.board[to] = EMPTY;
}

// The square of the pawn an en-passant capture onto `to` takes: the one it passed.
template <int S>
constexpr int PassedPawnSquare(int to) {
    return S == WHITE ? to - 8 : to + 8;
}

template <int S>
int MakeEnPassant(Position& p, MoveStruct& r, int slot, int to) {
    constexpr int O = S ^ 1;
    Army<S> own(p);
    Army<O> opp(p);
    const int from = own.square[slot];
    const int c = PassedPawnSquare<S>(to);
    r.from = from;
    r.captype = PAWN;
    r.capslot = p.board[c];
    opp.Flip(PAWN, c);
    opp.Count(PAWN, -1);
    opp.type[r.capslot] += 32;
    own.Shift(PAWN, from, to);
    own.square[slot] = to;
    p.board[c] = EMPTY;
    p.board[from] = EMPTY;
    p.board[to] = slot;
    p.code ^= PieceKey(O, PAWN, c) ^ PieceKey(S, PAWN, from) ^ PieceKey(S, PAWN, to);
    p.pawncode ^= pawnzobrist[c] ^ pawnzobrist[from] ^ pawnzobrist[to];
    return MF_CAPTURE | MF_PAWN;
}

template <int S>
void UndoEnPassant(Position& p, const MoveStruct& r, int slot, int to) {
    Army<S> own(p);
    own.Shift(PAWN, r.from, to);
    own.square[slot] = r.from;
    p.board[to] = EMPTY;
    p.board[r.from] = slot;
    GiveBack<S>(p, r, PassedPawnSquare<S>(to));
}

template <int S>
int MakeCastle(Position& p, bool kingside) {
    Army<S> own(p);
    const CastleSquares c = CastlingOf(S, kingside);
    own.Shift(KING, c.kingFrom, c.kingTo);
    own.Shift(ROOK, c.rookFrom, c.rookTo);
    own.square[SLOT_KING] = c.kingTo;
    own.square[c.rookSlot] = c.rookTo;
    p.board[c.kingFrom] = EMPTY;
    p.board[c.rookFrom] = EMPTY;
    p.board[c.kingTo] = SLOT_KING;
    p.board[c.rookTo] = c.rookSlot;
    p.code ^= PieceKey(S, KING, c.kingFrom) ^ PieceKey(S, KING, c.kingTo) ^ PieceKey(S, ROOK, c.rookFrom) ^
              PieceKey(S, ROOK, c.rookTo);
    int flags = MF_CASTLE;
    DropRights(p, kBothRights[S], flags);
    return flags | MF_RIGHTS;
}

template <int S>
void UndoCastle(Position& p, bool kingside) {
    Army<S> own(p);
    const CastleSquares c = CastlingOf(S, kingside);
    own.Shift(KING, c.kingFrom, c.kingTo);
    own.Shift(ROOK, c.rookFrom, c.rookTo);
    own.square[SLOT_KING] = c.kingFrom;
    own.square[c.rookSlot] = c.rookFrom;
    p.board[c.kingTo] = EMPTY;
    p.board[c.rookTo] = EMPTY;
    p.board[c.kingFrom] = SLOT_KING;
    p.board[c.rookFrom] = c.rookSlot;
}

}  // namespace

template <int S>
int Position::MakeMoveT(MoveStruct& r) {
    r.castle = castle;
    r.ep = ep;
    r.code = code;
    r.pawncode = pawncode;
    if (ep) {
        code ^= zobrist[ep * 16];
        ep = 0;
    }
    const int low = MoveLow(r.move);
    const int to = MoveTo(r.move);
    int flags;
    if (IsPlainMove(low))
        flags = MakeNormal<S>(*this, r, low, to);
    else if (IsPromotion(low))
        flags = MakePromotion<S>(*this, r, SlotOf(low), to, PromotedType(low));
    else if (IsEnPassant(low))
        flags = MakeEnPassant<S>(*this, r, SlotOf(low), to);
    else
        flags = MakeCastle<S>(*this, IsKingsideCastling(low));
    side = S ^ 1;
    code = ~code;
    BOARD_ASSERT(*this);
    return flags;
}

template <int S>
void Position::UndoMoveT(const MoveStruct& r) {
    castle = r.castle;
    ep = r.ep;
    code = r.code;
    pawncode = r.pawncode;
    const int low = MoveLow(r.move);
    const int to = MoveTo(r.move);
    if (IsPlainMove(low))
        UndoNormal<S>(*this, r, low, to);
    else if (IsPromotion(low))
        UndoPromotion<S>(*this, r, SlotOf(low), to);
    else if (IsEnPassant(low))
        UndoEnPassant<S>(*this, r, SlotOf(low), to);
    else
        UndoCastle<S>(*this, IsKingsideCastling(low));
    side = S;
    BOARD_ASSERT(*this);
}

// Chooses the colour once, so the template body has its side tests settled at compile time.
int Position::MakeMove(MoveStruct& record) {
    return side == WHITE ? MakeMoveT<WHITE>(record) : MakeMoveT<BLACK>(record);
}

void Position::UndoMove(const MoveStruct& record) {
    // The side to move has already flipped, so the mover is the opposite colour: black to move
    // means white's move is taken back.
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
    BOARD_ASSERT(*this);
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
        lost = kBothRights[s];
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
                    lost |= kBothRights[s];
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

uint32_t Position::PawnKeyAfter(Move move) const {
    const int low = MoveLow(move);
    if (IsCastling(low)) return pawncode;
    const int s = side, o = side ^ 1;
    const int to = MoveTo(move);
    const int from = squares(s)[SlotOf(low)];
    if (IsEnPassant(low)) return pawncode ^ pawnzobrist[from] ^ pawnzobrist[to] ^ pawnzobrist[s == WHITE ? to - 8 : to + 8];
    uint32_t key = pawncode;
    if (pieces(o)[PAWN] & squaremask[to]) key ^= pawnzobrist[to];
    if (IsPromotion(low)) return key ^ pawnzobrist[from];
    if (types(s)[SlotOf(low)] == PAWN) key ^= pawnzobrist[from] ^ pawnzobrist[to];
    return key;
}
