// The time of one move: the share of the clock it may use, when its search starts no new iteration, and the
// reserve for what a move costs beyond its search.
#include "game/game.h"
#include "search/settings.h"

namespace {
// Never plan the whole clock: part of it goes to starting the search thread, to the first iteration that
// always completes, and to the GUI's side of the move.
long long SafetyMargin(long long remaining) { return 50 + (remaining > 0 ? remaining / 20 : 0); }

// Moves the rest of a game without a move count is planned for: fewer with an increment, which pays for the
// moves beyond them.
constexpr long long kSuddenDeathMoves = 30;
constexpr long long kIncrementMoves = 20;
// Time kept back from the share of the clock, so that a slow move of the machine or the GUI late in a long
// game finds the clock able to pay for it, and a hundred more moves at the part of their measured cost that
// the increment does not pay.
long long Reserve(long long increment, long long overhead) {
    return 100 + 2 * increment + 100 * (overhead > increment ? overhead - increment : 0);
}
// A GUI that holds every move for a while charges that time whatever the engine does: the moves of the rest of
// the game cost it at least, and the increment pays only for part of it. The share keeps back what twenty
// such moves cost; and the engine spends no more than it is ahead of the opponent's clock by more than one
// such move, and its share of what the clock holds beyond a long game of them, so that when both are down
// to that charge per move, the opponent's clock falls first.
constexpr long long kHeldMovesReserved = 20;
constexpr long long kLongGameMoves = 60;

// The least search time when the clock allows it: the shallow iterations cost next to nothing and find
// the short mates. At most a fifteenth of the clock, which a long game in sudden death needs for its moves.
long long LeastSearchMs(long long remaining) { return remaining / 15 < 20 ? remaining / 15 : 20; }

long long Min(long long a, long long b) { return a < b ? a : b; }
}  // namespace

int Game::TimeStrategy(int remaining) {
    const long long overhead = settings.moveOverhead;
    const long long increment = settings.levelIncrement > 0 ? settings.levelIncrement : 0;
    long long hard, soft;
    if (settings.moveTime > 0) {
        // "st" promises the time to the move: the search goes on until it is almost gone (the move's
        // measured cost and a margin of 1% stay), and the stop comes inside its iteration.
        const long long t = Min(settings.moveTime, remaining);
        hard = soft = t - overhead - (5 + t / 100);
    } else {
        // The most this move's search may take: the clock less its margin and the move's measured cost.
        long long available = remaining - SafetyMargin(remaining) - overhead;
        if (available < 0) available = 0;
        const long long levelMoves = settings.levelMoves;
        const long long movesToGo = levelMoves > 0  ? levelMoves - ((ply / 2) % levelMoves) + 1
                                    : increment > 0 ? kIncrementMoves
                                                    : kSuddenDeathMoves;
        const long long held = settings.guiCharge;
        const long long unpaid = held > increment ? held - increment : 0;
        const long long reserve = Reserve(increment, overhead) + kHeldMovesReserved * unpaid;
        const long long usable = remaining > reserve ? remaining - reserve : 0;
        // The target: the move's share of the clock and most of the increment, less the move's measured
        // cost, so that the clock loses about the target and no more.
        long long target = Min(usable / movesToGo + (4 * increment) / 5 - overhead, available);
        if (unpaid > 0 && levelMoves == 0 && settings.opponentClock >= 0) {
            const long long longGame = kLongGameMoves * unpaid;
            const long long spare = remaining > longGame ? (remaining - longGame) / movesToGo : 0;
            target = Min(target, remaining - settings.opponentClock - held + spare);
        }
        if (target < 0) target = 0;
        // An iteration that ends after three fifths of the target starts no new one (that would take about
        // twice as long); an iteration under way is stopped at three times the target, or once half of
        // what the clock can give beyond the target is gone; and never before the least search time.
        soft = (3 * target) / 5;
        hard = Min(3 * target, (available + target) / 2);
        const long long least = Min(LeastSearchMs(remaining), available);
        if (hard < least) hard = least;
        // The time the GUI holds the move anyway is free to think in (a quarter of it kept for its spread).
        const long long free = Min(held - held / 4 - overhead, available);
        if (hard < free) hard = free;
        if (soft < free) soft = free;
    }
    if (hard < 0) hard = 0;
    if (soft > hard) soft = hard;
    if (soft < 0) soft = 0;
    softTimeForMove = static_cast<int>(soft);
    return static_cast<int>(hard);
}
