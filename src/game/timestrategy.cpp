// The time share of one move.
#include "game/game.h"
#include "io/inout.h"

namespace {
// Never plan the whole clock: part of it goes to starting the search thread, to the minimum search
// depth that always completes, and to the GUI's side of the move.
long long SafetyMargin(long long remaining) { return 50 + (remaining > 0 ? remaining / 20 : 0); }
}  // namespace

int Game::TimeStrategy(int remaining) {
    const long long levelMoves = inout.levelMoves;
    const long long movesToGo = levelMoves <= 0 ? 40 : levelMoves - ((ply / 2) % levelMoves) + 1;
    long long share = remaining / movesToGo + (4LL * inout.levelIncrement) / 5;
    const long long limit = remaining - SafetyMargin(remaining);
    if (share > limit) share = limit;
    if (share < 0) share = 0;
    return static_cast<int>(share);
}
