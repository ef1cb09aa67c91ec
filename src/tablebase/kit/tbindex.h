// The index function of one table: packs the two square lists of a position (and its en-passant square)
// into the 64-bit index the kit probes with, and unpacks such an index again.
#pragma once
#include <cstdint>

using INDEX = uint64_t;

constexpr int TB_MAX_MEN = 5;  // kings included
constexpr int TB_MAX_PIECES = TB_MAX_MEN - 2;
constexpr int TB_NO_EP = 127;
// Entries of a square list: 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks, 12-14 queens, 15 the king.
constexpr int TB_LIST_SIZE = 16;
constexpr int TB_LIST_KING = 15;

class TbIndexer {
public:
    int count = 0;                  // men besides the two kings
    int colour[TB_MAX_PIECES] = {}; // 0: from the white list, 1: from the black list
    int entry[TB_MAX_PIECES] = {};  // entry of that square list
    int type[TB_MAX_PIECES] = {};   // 0 pawn, 1 knight, 2 bishop, 3 rook, 4 queen

    virtual ~TbIndexer() {}

    // Sets the men of a table from its ten piece counters (white pawns ... queens, black pawns ... queens).
    void SetMaterial(const int* counters);
    // The index of a position; with invert set the board is mirrored rank for rank (squares and e.p.).
    INDEX Calc(const int* whiteSquares, const int* blackSquares, int epSquare, int invert) const;
    // The squares packed in an index: kings, the other men in the order of colour/entry, and e.p. (127 none).
    void Split(INDEX index, int& whiteKing, int& blackKing, int* squares, int& epSquare) const;
};
