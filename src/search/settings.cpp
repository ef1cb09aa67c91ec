// The settings read by the search and the game, and the word that ends a principal line.
#include "search/settings.h"

void SearchSettings::PrintNoMove(FILE* stream, Move terminator) {
    switch (LineEndOf(terminator)) {
        case LINE_NULL: std::fputs(" NULL", stream); break;
        case LINE_HASH: std::fputs(" HASH", stream); break;
        case LINE_MATE: std::fputs("#", stream); break;
        case LINE_STALE: std::fputs(" STALE", stream); break;
        case LINE_REP: std::fputs(" REP", stream); break;
        case LINE_EGTB: std::fputs(" EGTB", stream); break;
        default: break;
    }
}
