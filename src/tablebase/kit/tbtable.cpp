/*
 * Turns a material name into counters and indexers, counting in a local array so that a refused
 * name leaves the table as it was.
 */
#include "tablebase/kit/tbtable.h"

#include <cstring>

namespace {
// Counter position of a piece letter within one side's five counters; -1 for other letters.
int PieceOfLetter(char c) {
    switch (c) {
        case 'p': return 0;
        case 'n': return 1;
        case 'b': return 2;
        case 'r': return 3;
        case 'q': return 4;
        default: return -1;
    }
}
}  // namespace

bool TbTable::SetName(const char* text, int length) {
    if (length < 2 || length > TB_MAX_MEN || text[0] != 'k') return false;
    int c[10] = {};
    int side = 0, kings = 1;
    for (int i = 1; i < length; ++i) {
        if (text[i] == 'k') {
            if (++kings > 2) return false;
            side = 1;
            continue;
        }
        const int p = PieceOfLetter(text[i]);
        // For "kqkr" the queen counts in c[4] and, after the second king, the rook in c[8].
        if (p < 0 || ++c[5 * side + p] > 3) return false;
    }
    if (kings != 2 || length < 3) return false;
    std::memcpy(name, text, length);
    name[length] = 0;
    std::memcpy(counters, c, sizeof counters);
    men = length;
    registered[0] = registered[1] = 0;
    // Must follow the copy above, since SetMaterial reads the new counters.
    indCalc[0].SetMaterial(counters);
    indCalc[1].SetMaterial(counters);
    return true;
}
