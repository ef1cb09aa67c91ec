// The record of one made move: what UndoMove needs to take it back.
#pragma once
#include "board/types.h"

struct MoveStruct {
    Move move = NOMOVE;     // filled by the caller before MakeMove
    int from = 0;           // from-square of the moving piece (not for castling)
    int capslot = 16;       // slot of the captured piece in the opponent's list; 16 = none
    int captype = 0;        // type of the captured piece, when capslot < 16
    int castle = 0;         // castling rights before the move
    int ep = 0;             // en-passant pawn before the move
    uint64_t code = 0;      // position key before the move
    uint32_t pawncode = 0;  // pawn key before the move
};
