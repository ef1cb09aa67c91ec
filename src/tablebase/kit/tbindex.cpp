/*
 * Packs the squares of a position into one 64-bit number and unpacks them again. SetMaterial fixes
 * the order of the men first, and Calc and Split walk that same order, so an index must be split
 * by an indexer of the same material. Five men take 30 bits and e.p. seven more, 37 in all.
 */
#include "tablebase/kit/tbindex.h"

namespace {
// Bits: white king 0-5, black king 6-11, the other men 6 bits each from bit 12, then 7 bits of e.p.
constexpr int SQUARE_BITS = 6;
// Flipping the three rank bits mirrors the board: e2 (12) becomes e7 (52).
inline int Mirror(int sq, int invert) { return invert ? sq ^ 56 : sq; }
}  // namespace

void TbIndexer::SetMaterial(const int* counters) {
    count = 0;
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 5; ++t)
            for (int k = 0; k < counters[5 * c + t] && k < 3 && count < TB_MAX_PIECES; ++k) {
                colour[count] = c;
                entry[count] = 3 * t + k;
                type[count] = t;
                ++count;
            }
}

INDEX TbIndexer::Calc(const int* whiteSquares, const int* blackSquares, int epSquare, int invert) const {
    INDEX index = static_cast<INDEX>(Mirror(whiteSquares[TB_LIST_KING] & 63, invert)) |
                  static_cast<INDEX>(Mirror(blackSquares[TB_LIST_KING] & 63, invert)) << SQUARE_BITS;
    int shift = 2 * SQUARE_BITS;
    for (int i = 0; i < count; ++i, shift += SQUARE_BITS) {
        const int* list = colour[i] ? blackSquares : whiteSquares;
        index |= static_cast<INDEX>(Mirror(list[entry[i]] & 63, invert)) << shift;
    }
    // TB_NO_EP is kept out of Mirror, which would turn 127 into 71.
    const int ep = (epSquare >= 0 && epSquare < 64) ? Mirror(epSquare, invert) : TB_NO_EP;
    return index | static_cast<INDEX>(ep) << shift;
}

void TbIndexer::Split(INDEX index, int& whiteKing, int& blackKing, int* squares, int& epSquare) const {
    whiteKing = static_cast<int>(index & 63);
    blackKing = static_cast<int>(index >> SQUARE_BITS & 63);
    int shift = 2 * SQUARE_BITS;
    for (int i = 0; i < count; ++i, shift += SQUARE_BITS) squares[i] = static_cast<int>(index >> shift & 63);
    epSquare = static_cast<int>(index >> shift & 127);
}
