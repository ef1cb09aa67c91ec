// The time of a move: moves to go, the increment share, the time after which no iteration starts, the stop
// inside an iteration, the margin that keeps both inside the clock, and the clock used over whole games.
#include <gtest/gtest.h>

#include "game/game_fixture.h"

using TimeStrategyTest = GameFixture;

namespace {
struct Share {
    int hard, soft;
};
}  // namespace

class TimeShareTest : public GameFixture {
protected:
    Share Take(int remaining) {
        const int hard = game->TimeStrategy(remaining);
        return {hard, game->softTimeForMove};
    }
};

TEST_F(TimeShareTest, MovesToGoAndIncrement) {
    // The target is the clock less a reserve of 100 ms and two increments, over the moves to go (30 in sudden
    // death, 20 with an increment, the moves left in a control of a level), plus four fifths of the increment;
    // no iteration starts after three fifths of it, and the stop comes at three times it at most.
    struct Case {
        int levelMoves, incrementMs, ply, remaining, target;
    };
    const Case cases[] = {
        {0, 0, 0, 60000, 59900 / 30},             // sudden death
        {0, 0, 0, 10000, 9900 / 30},              // st 10 read as a clock
        {40, 0, 0, 60000, 59900 / 41},            // level 40 5 0 at the start: 41 moves to go
        {40, 0, 79, 60000, 59900 / 2},            // after 39 moves each: 2 to go
        {40, 0, 80, 60000, 59900 / 41},           // the count starts again
        {1, 0, 0, 60000, 59900 / 2},              // one move per control
        {0, 2000, 10, 60000, 55900 / 20 + 1600},  // an increment
        {0, 200, 60, 20000, 19500 / 20 + 160},    // 0:20+0.2
    };
    for (const Case& c : cases) {
        inout.levelMoves = c.levelMoves;
        inout.levelIncrement = c.incrementMs;
        game->ply = c.ply;
        const Share s = Take(c.remaining);
        EXPECT_EQ(s.soft, 3 * c.target / 5)
            << c.levelMoves << " " << c.incrementMs << " " << c.ply << " " << c.remaining;
        EXPECT_GT(s.hard, s.soft);
        EXPECT_LE(s.hard, 3 * c.target);
    }
    game->ply = 0;
}

TEST_F(TimeShareTest, NeverMoreThanTheClockAllows) {
    // level 0 2 12 and time 100: the increment share alone is more than the clock holds; the stop still comes
    // inside the clock with a margin for the thread and the GUI.
    inout.levelIncrement = 12000;
    const Share s = Take(1000);
    EXPECT_GT(s.hard, 300);
    EXPECT_LE(s.hard, 1000 - 100);
    // Everywhere: never beyond the clock less 50 ms, never negative, and no iteration starts after the stop.
    for (int moves : {0, 1, 2, 40, 100000})
        for (int inc : {0, 1000, 60000, 1000000000})
            for (int overhead : {0, 30, 2000})
                for (int remaining : {-1000, 0, 1, 49, 50, 51, 100, 1000, 60000, 1000000000}) {
                    inout.levelMoves = moves;
                    inout.levelIncrement = inc;
                    inout.moveOverhead = overhead;
                    for (int ply : {0, 1, 79, 1023}) {
                        game->ply = ply;
                        const Share t = Take(remaining);
                        EXPECT_GE(t.soft, 0);
                        EXPECT_LE(t.soft, t.hard);
                        EXPECT_LE(t.hard, remaining > 50 ? remaining - 50 : 0)
                            << moves << " " << inc << " " << remaining;
                    }
                }
    game->ply = 0;
}

TEST_F(TimeShareTest, FixedTimePerMoveIsUsed) {
    // st: the time is promised to the move; the search runs to it less 5 ms, 1% and the move's measured cost,
    // and starts iterations up to the end.
    struct Case {
        int moveTime, remaining, overhead, hard;
    };
    const Case cases[] = {
        {3000, 60000, 0, 3000 - 35},
        {3000, 3000, 0, 3000 - 35},
        {10000, 10000, 0, 10000 - 105},
        {1000, 600, 0, 600 - 11},
        {1000, 0, 0, 0},
        {1000, 1000, 40, 1000 - 15 - 40},
        {1, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        inout.moveTime = c.moveTime;
        inout.moveOverhead = c.overhead;
        const Share s = Take(c.remaining);
        EXPECT_EQ(s.hard, c.hard) << c.moveTime << " " << c.remaining;
        EXPECT_EQ(s.soft, s.hard) << c.moveTime << " " << c.remaining;
    }
}

TEST_F(TimeShareTest, TimeTroubleKeepsTheShallowIterations) {
    // A clock that cannot pay for the share and the measured cost of the move still gives the search a few
    // milliseconds where the clock has them (20, at most a fifteenth of the clock): the iterations that cost
    // next to nothing find short mates.
    struct Case {
        int remaining, overhead, least;
    };
    const Case cases[] = {{290, 20, 19}, {400, 60, 20}, {140, 0, 9}, {80, 20, 5}, {40, 0, 0}};
    for (const Case& c : cases) {
        inout.moveOverhead = c.overhead;
        EXPECT_GE(Take(c.remaining).hard, c.least) << c.remaining << " " << c.overhead;
    }
}

TEST_F(TimeShareTest, ClockUsedOverAGame) {
    // Whole games on paper: every move spends the time after which no iteration starts (the least a searched
    // move takes), the target (five thirds of it), or the stop (the most), plus a measured cost (the time a
    // move costs beyond its search: 5 ms, 15 ms with an increment). The clock never falls in 150 moves (200
    // with an increment; 60 in sudden death when every move runs to its stop); spending the target, a game with an
    // increment uses at least 85% of its clock by move 60.
    struct Control {
        int base, increment, levelMoves;
    };
    const Control controls[] = {{20000, 200, 0}, {2000, 20, 0},   {5000, 0, 0},
                                {10000, 0, 0},   {300000, 0, 40}, {60000, 1000, 0}};
    for (const Control& c : controls) {
        const int cost = c.increment ? 15 : 5;
        inout.moveOverhead = cost;
        inout.levelIncrement = c.increment;
        inout.levelMoves = c.levelMoves;
        for (int spend = 0; spend < 3; ++spend) {
            long long clock = c.base, had = c.base;
            const int moves = c.increment ? 200 : spend == 2 ? 60 : 150;
            for (int move = 0; move < moves; ++move) {
                game->ply = 2 * move;
                const Share s = Take(static_cast<int>(clock));
                clock -= (spend == 0 ? s.soft : spend == 1 ? 5 * s.soft / 3 : s.hard) + cost;
                ASSERT_GT(clock, 0) << c.base << "+" << c.increment << " move " << move << " spending " << spend;
                clock += c.increment;
                had += c.increment;
                if (c.levelMoves && (move + 1) % c.levelMoves == 0) {
                    clock += c.base;
                    had += c.base;
                }
                if (spend == 1 && c.increment >= 200 && move == 59) {
                    EXPECT_GE(100 * (had - clock), 85 * had) << c.base << "+" << c.increment;
                }
            }
        }
    }
    game->ply = 0;
}

TEST_F(TimeShareTest, AGuiThatChargesEveryMove) {
    // A GUI that animates the moves charges each of them about 80 ms whatever the engine does: in sudden
    // death the share keeps back what a hundred such moves cost, so that a long game at ten seconds is not
    // lost on time; with an increment that pays for the cost nothing is kept back for it (it only comes off
    // the target).
    inout.moveOverhead = 80;
    long long clock = 10000;
    for (int move = 0; move < 110; ++move) {
        game->ply = 2 * move;
        const Share s = Take(static_cast<int>(clock));
        clock -= 5 * s.soft / 3 + 80;
        ASSERT_GT(clock, 0) << "move " << move;
    }
    inout.levelIncrement = 100;
    const int paid = Take(20000).soft;
    inout.moveOverhead = 0;
    inout.levelIncrement = 100;
    EXPECT_EQ(paid, Take(20000).soft - 3 * 80 / 5);
    game->ply = 0;
}

TEST_F(TimeStrategyTest, MeasuredCost) {
    // A decaying maximum of the samples: a slow move counts at once and fades by an eighth per move.
    inout.moveOverhead = 0;
    inout.NoteMoveOverhead(80);
    EXPECT_EQ(inout.moveOverhead, 80);
    inout.NoteMoveOverhead(0);
    EXPECT_EQ(inout.moveOverhead, 70);
    inout.NoteMoveOverhead(-5);
    EXPECT_EQ(inout.moveOverhead, 61);
    inout.NoteMoveOverhead(100000);
    EXPECT_EQ(inout.moveOverhead, 2000);
    for (int i = 0; i < 100; ++i) inout.NoteMoveOverhead(3);
    EXPECT_EQ(inout.moveOverhead, 3);
    inout.moveOverhead = 0;
}
