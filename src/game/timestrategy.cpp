// The time share of one move, and the reserve for what a move costs beyond its search.
#include "game/game.h"
#include "search/settings.h"

namespace {
// Never plan the whole clock: part of it goes to starting the search thread, to the minimum search
// depth that always completes, and to the GUI's side of the move.
long long SafetyMargin(long long remaining) { return 50 + (remaining > 0 ? remaining / 20 : 0); }
}  // namespace

int Game::TimeStrategy(int remaining) {
    const long long levelMoves = settings.levelMoves;
    const long long movesToGo = levelMoves <= 0 ? 40 : levelMoves - ((ply / 2) % levelMoves) + 1;
    long long share = remaining / movesToGo + (4LL * settings.levelIncrement) / 5;
    // "st": the same time for every move.
    if (settings.moveTime > 0) share = settings.moveTime;
    // What a move costs beyond its search (measured on the last moves) comes off the search's time, so
    // that the clock loses about the share and no more.
    const long long overhead = settings.moveOverhead;
    long long t = share - overhead;
    const long long limit = remaining - SafetyMargin(remaining) - overhead;
    if (t > limit) t = limit;
    if (t < 0) t = 0;
    // A share that cannot pay for the move's fixed cost and the first iterations: the search may stop as
    // soon as its first iteration is complete.
    stopDepthForMove = share < overhead + searchtree.firstItersMs ? 1 : 3;
    return static_cast<int>(t);
}
