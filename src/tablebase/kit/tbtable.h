// One table the kit has found: its file name, its material and the index functions for both sides to move.
#pragma once
#include "tablebase/kit/tbindex.h"

class TbTable {
public:
    char name[TB_MAX_MEN + 1] = {};  // material as in the file name, e.g. "kqk", "krpkr"
    int counters[10] = {};           // white pawns, knights, bishops, rooks, queens, then black's
    int men = 0;
    int registered[2] = {};          // the library answered for this side to move when the table was checked
    TbIndexer indCalc[2];            // index functions, white to move and black to move

    virtual ~TbTable() {}

    // Reads a material name such as "kqkr" (kings first, then the pieces of that side in any order).
    // Returns false for anything that is not the material of a table the kit can probe.
    bool SetName(const char* text, int length);
};
