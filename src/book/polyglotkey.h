// The key of a position in PolyGlot opening books: the exclusive or of the format's 64-bit numbers for
// every piece on its square, each castling right, a capturable en-passant file and White to move.
#pragma once
#include <cstdint>

#include "board/position.h"

namespace polyglot {

// Numbers of the format's table: 768 for piece and square, then castling, en-passant file, side.
constexpr int KEY_CASTLE = 768;
constexpr int KEY_EN_PASSANT = 772;
constexpr int KEY_TURN = 780;
constexpr int KEY_NUMBERS = 781;
extern const uint64_t random64[KEY_NUMBERS];

// The piece's row of the table: black pawn 0, white pawn 1, black knight 2 ... white king 11.
int PieceKind(int type, int colour);
// The key of the position as PolyGlot books store it.
uint64_t Key(const Position& position);

}  // namespace polyglot
