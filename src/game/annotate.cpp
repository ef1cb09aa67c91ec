// Annotation of the games of a PGN file: not available yet.
#include "game/game.h"

int Game::Annotate(const char* /*pgnFile*/, const char* /*reportFile*/, int /*timeMs*/, int /*depthLimit*/,
                   int /*from*/, int /*to*/) {
    return -1;
}
