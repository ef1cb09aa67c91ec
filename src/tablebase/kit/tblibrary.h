// The one place that asks the Gaviota probing library for a position, giving the answer in the kit's
// long scale (32767 no result, 0 draw, 32767 - n mate in n moves, -(32766 - n) mated in n moves).
#pragma once
#include "tablebase/kit/tbtable.h"

// Squares as TbIndexer::Split gives them; epSquare is the square of the pawn that has just moved two
// squares (127 none), turned here into the square the library wants: the one the pawn passed over.
int TbLibraryProbe(const TbTable& table, int side, int whiteKing, int blackKing, const int* squares, int epSquare);
// The square the library takes for e.p.: the square behind the pawn, or the library's "no square".
unsigned TbLibraryEpSquare(int epSquare);
