/*
 * Builds the library's piece lists from an indexer's squares, makes a hard probe and turns the
 * winner and the plies into a value for the side to move.
 */
#include "tablebase/kit/tblibrary.h"

#include <gtb-probe.h>

#include "tablebase/kit/tbkit.h"

unsigned TbLibraryEpSquare(int epSquare) {
    // A pawn that has just moved two squares stands on rank 4 (white) or rank 5 (black).
    if (epSquare >= 24 && epSquare < 32) return static_cast<unsigned>(epSquare - 8);
    if (epSquare >= 32 && epSquare < 40) return static_cast<unsigned>(epSquare + 8);
    return tb_NOSQUARE;
}

int TbLibraryProbe(const TbTable& table, int side, int whiteKing, int blackKing, const int* squares, int epSquare) {
    static const unsigned char kPieces[5] = {tb_PAWN, tb_KNIGHT, tb_BISHOP, tb_ROOK, tb_QUEEN};
    unsigned wsq[TB_MAX_MEN + 1], bsq[TB_MAX_MEN + 1];
    unsigned char wpc[TB_MAX_MEN + 1], bpc[TB_MAX_MEN + 1];
    int nw = 0, nb = 0;
    wsq[nw] = static_cast<unsigned>(whiteKing);
    wpc[nw++] = tb_KING;
    bsq[nb] = static_cast<unsigned>(blackKing);
    bpc[nb++] = tb_KING;
    const TbIndexer& ix = table.indCalc[side];
    for (int i = 0; i < ix.count; ++i) {
        if (ix.colour[i] == 0) {
            wsq[nw] = static_cast<unsigned>(squares[i]);
            wpc[nw++] = kPieces[ix.type[i]];
        } else {
            bsq[nb] = static_cast<unsigned>(squares[i]);
            bpc[nb++] = kPieces[ix.type[i]];
        }
    }
    // These marks end the lists for the library; a king, three men and the mark fit the six
    // entries.
    wsq[nw] = bsq[nb] = tb_NOSQUARE;
    wpc[nw] = bpc[nb] = tb_NOPIECE;
    unsigned info = tb_UNKNOWN, plies = 0;
    if (!tb_probe_hard(static_cast<unsigned>(side), TbLibraryEpSquare(epSquare), tb_NOCASTLE, wsq, bsq, wpc, bpc,
                       &info, &plies))
        return L_TB_NO_RESULT;
    if (info == tb_DRAW) return 0;
    if (info != tb_WMATE && info != tb_BMATE) return L_TB_NO_RESULT;
    // A black win with Black to move compares false with false and so counts as a win.
    const bool wins = (info == tb_WMATE) == (side == 0);
    // At 60000 plies a win is still 2767, so values keep their sign and stay clear of 0, the draw.
    if (plies > 60000) return L_TB_NO_RESULT;
    const int p = static_cast<int>(plies);
    // The winner moves first, so 3 plies round up to mate in 2 (32765); 2 plies on the losing side
    // are mated in 1 (-32765).
    return wins ? L_TB_NO_RESULT - (p + 1) / 2 : -(L_TB_NO_RESULT - 1 - p / 2);
}
