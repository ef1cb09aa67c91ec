// The board: piece lists and bitboards of both colours, castling and en-passant rights and the hash keys,
// with FEN set-up, move text, move generation, make/unmake and the attack and legality queries.
#pragma once
#include <cassert>
#include <cstdio>

#include "board/bitboard.h"
#include "board/movestruct.h"
#include "board/types.h"

// Asserts the board's invariants in builds with asserts (Debug and the sanitizer builds; KELVANE_NO_BOARD_ASSERT
// leaves them out there too, to measure what they cost); nothing in Release.
#if defined(NDEBUG) || defined(KELVANE_NO_BOARD_ASSERT)
#define BOARD_ASSERT(position) ((void)0)
#else
#define BOARD_ASSERT(position) assert((position).CheckedAfterMove())
#endif

class Position {
public:
    Bitboard wpieces[7];     // index 0 all white pieces, index t white pieces of type t
    Bitboard bpieces[7];
    Bitboard wpiecesrev[7];  // the same with reversed bit order (square sq in bit 63 - sq)
    Bitboard bpiecesrev[7];
    int wsquare[SLOTS];      // square of each white slot
    int bsquare[SLOTS];
    int wtype[SLOTS];        // piece type of each white slot; 32 or more = empty
    int btype[SLOTS];
    int wmaterial;           // non-pawn material: knight 3, bishop 3, rook 5, queen 10
    int bmaterial;
    int wpmaterial;          // number of pawns
    int bpmaterial;
    int castle;              // 1 white king side, 2 white queen side, 4 black king side, 8 black queen side
    int ep;                  // square of the pawn that may be taken en passant; 0 = none
    int board[64];           // slot index of the piece on each square, 32 when empty
    uint64_t code;           // position key
    uint32_t pawncode;       // pawn key
    int side;                // side to move

    Position();
    explicit Position(const char* fen);
    virtual ~Position() {}

    // Sets the position from FEN text. Returns 0; a text that does not describe a playable position
    // returns -1 and leaves the position unchanged. Castling rights that no king and rook on their
    // squares support are dropped. The half-move clock that may follow the en-passant field goes to
    // *halfMoveClock (0 when there is none); the position itself keeps no clock.
    int SetPosition(const char* fen, int* halfMoveClock = nullptr);
    static char cpiece(int type);
    void Print(FILE* stream) const;

    // Move text.
    void MoveToStringLong(Move move, char* out) const;
    int StringLongToMove(const char* text, Move* out) const;
    // Standard notation to a move code; of several pieces that may make the move, the first legal one. The
    // candidates are tried on this position and taken back, so it is left as it was.
    int StringStandardToMove(const char* text, Move* out);
    // The legal move that coordinate text names (as MoveToStringLong writes it: four characters, a lower-case
    // promotion letter after a pawn's move to the last rank; the text ends there or at a blank), or NOMOVE.
    Move LegalMoveFromText(const char* text);

    // Move generation into a list of room MAX_MOVES; each returns the number of codes written.
    int CaptureMoves(Move* out) const;
    int NonCaptureMoves(Move* out) const;
    int OutOfCheckCaptures(Move* out, int check) const;
    int OutOfCheckNonCaptures(Move* out, int check) const;
    int AllMoves(Move* out, int check) const;
    // The squares a move must reach to answer a check of the given kind (king moves aside).
    Bitboard EvasionMask(int check) const;
    // A generated move that may answer a check with the given evasion mask: a king move, an en-passant
    // capture, or one to a square of the mask (whether it does is left to the legality test).
    static bool MayEvade(Move move, Bitboard mask) {
        const int low = MoveLow(move);
        return IsKingMove(low) || IsEnPassant(low) || (mask & squaremask[MoveTo(move)]);
    }
    // The legal moves, in the order AllMoves gives them; returns their count.
    int LegalMoves(Move* out);

    // Making and unmaking moves.
    int MakeMove(MoveStruct& record);
    void UndoMove(const MoveStruct& record);
    void MakeNullMove(MoveStruct& record);
    // The key `code` will have after a pseudo-legal move, computed without making it (to prefetch the
    // move's table slot while the move is still being made).
    uint64_t KeyAfter(Move move) const;
    // The same for the pawn key `pawncode`.
    uint32_t PawnKeyAfter(Move move) const;
    // Makes record.move when it is legal here (pseudo-legal, and the mover's king is not left attacked) and
    // returns MakeMove's flags; otherwise the position stays as it was and the result is -1.
    int MakeIfLegal(MoveStruct& record);
    // The same for a move known to be pseudo-legal (a generated one): only the king's safety is tested.
    int MakeIfKingSafe(MoveStruct& record);

    // Attack, check and legality queries.
    int InCheck(int colour) const;
    int IsWhiteAttacking(int sq) const;
    int IsBlackAttacking(int sq) const;
    int IsAttackedBy(int sq, int colour) const { return colour == WHITE ? IsWhiteAttacking(sq) : IsBlackAttacking(sq); }
    int Attacks(int sq, int colour) const;
    // The pieces of the colour standing alone between its king and an enemy slider on the slider's line.
    Bitboard Pinned(int colour) const;
    // A pseudo-legal ordinary move or promotion, not by the king, of a piece that is not pinned or stays on
    // its pin line: made, it cannot leave the mover's king attacked unless that king already is.
    static bool StaysCovered(int kingSquare, int from, int to, Bitboard pinned) {
        return !(pinned & squaremask[from]) || (betweenmask[kingSquare][to] & squaremask[from]) ||
               (betweenmask[kingSquare][from] & squaremask[to]);
    }
    int IsPseudoLegal(Move move) const;
    int IsMoveChecking(Move move) const;
    // A pseudo-legal move does not leave the mover's king attacked: made, tested and taken back.
    bool KeepsKingSafe(Move move);
    // A move code is legal here: a move, pseudo-legal, and keeping the mover's king safe (made and taken back).
    bool IsLegal(Move move);

    // Prints a principal line of records ended by a terminator, as the thinking output shows it.
    void PrintLine(FILE* stream, MoveStruct* line);

    // Plain accessors by colour.
    Bitboard* pieces(int colour) { return colour ? bpieces : wpieces; }
    const Bitboard* pieces(int colour) const { return colour ? bpieces : wpieces; }
    const Bitboard* piecesrev(int colour) const { return colour ? bpiecesrev : wpiecesrev; }
    int* squares(int colour) { return colour ? bsquare : wsquare; }
    const int* squares(int colour) const { return colour ? bsquare : wsquare; }
    int* types(int colour) { return colour ? btype : wtype; }
    const int* types(int colour) const { return colour ? btype : wtype; }
    Bitboard Occupied() const { return wpieces[0] | bpieces[0]; }
    int KingSquare(int colour) const { return colour ? bsquare[SLOT_KING] : wsquare[SLOT_KING]; }

    // Field-by-field equality, for tests and consistency checks.
    bool SameState(const Position& other) const;
    // The invariants make and undo keep: the bitboards and the board agree with the piece lists, the material
    // counters with the pieces, and the keys with a fresh computation.
    bool IsConsistent() const;
    // What BOARD_ASSERT asks after a move made or taken back: the cheap invariants every time, the whole check
    // every sixteenth time on each thread (it costs as much as several moves; a fault of make or undo comes
    // back with every move of its kind, so the sample finds it).
    bool CheckedAfterMove() const;

private:
    struct NoSetup {};
    explicit Position(NoSetup) {}
    template <int S> int GenCaptures(Move* out) const;
    template <int S> int GenNonCaptures(Move* out) const;
    template <int S> int MakeMoveT(MoveStruct& record);
    template <int S> void UndoMoveT(const MoveStruct& record);
    template <int C> int AttackCode(int sq) const;
    void Clear();
    void ComputeKeys();
};
