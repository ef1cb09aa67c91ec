// The time of a move: moves to go, the increment share, the time after which no iteration starts, the stop
// inside an iteration, the margin that keeps both inside the clock, and the clock used over whole games.
#include <gtest/gtest.h>

#include <algorithm>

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

TEST_F(TimeStrategyTest, WhatTheGuiChargesForAMove) {
    // Samples of (charged by the GUI's clock, the engine's own time to its move, its search's time): a charge
    // far beyond the engine's own time is the GUI holding the move; one that only follows the engine's time
    // is a cost of the move, as before.
    struct Step {
        int charged, own, granted, guiCharge, overhead;
    };
    const Step steps[] = {
        {40, 3, 2, 0, 38},          // a charge under 50 ms is no hold, only a cost of the move
        {70, 20, 20, 70, 38},       // a short search held to 70 ms
        {90, 2, 1, 90, 38},         // a longer hold counts at once
        {70, 40, 39, 88, 38},       // and a shorter one fades it by an eighth of the difference
        {300, 298, 297, 88, 33},    // a long search hides the hold: nothing learnt of it
        {60, 58, 58, 60, 28},       // a move charged less than the hold: the GUI holds for less now
        {10, 8, 8, 0, 24},          // and not at all
        {2000000, 1, 1, 2000, 24},  // the hold is taken as at most two seconds
    };
    for (const Step& s : steps) {
        inout.NoteMoveCharge(s.charged, s.own, s.granted);
        EXPECT_EQ(inout.guiCharge, s.guiCharge) << s.charged << " " << s.own;
        EXPECT_EQ(inout.moveOverhead, s.overhead) << s.charged << " " << s.own;
    }
}

TEST_F(TimeShareTest, AGuiThatHoldsEveryMove) {
    // A GUI that holds every move of both sides (it draws the move before it reads the reply) charges
    // max(time taken, hold). Thinking up to three quarters of the hold is free; in sudden death the engine
    // keeps no less clock than the opponent once a long game of held moves is more than its clock can pay,
    // so that the opponent's clock falls first when the opponent spends a twentieth, a thirtieth or a
    // fiftieth of its clock (one that never thinks longer than the hold ties: both pay the hold alone, and
    // the side that moves first falls first), whether the engine spends the target or its stop every move.
    // A GUI that does not report the opponent's clock finds the engine, spending its targets, with clock left
    // after as many moves as three fifths of it pays for at the hold alone (at most 120).
    struct Control {
        int base, increment, hold;
    };
    const Control controls[] = {{5000, 0, 80}, {10000, 0, 80}, {10000, 0, 120}, {2000, 20, 80}, {60000, 0, 80}};
    const int cost = 3;
    for (const Control& c : controls)
        for (int opponentShare : {0, 20, 30, 50})
            for (int spend = 0; spend < 2; ++spend) {
                if (opponentShare && c.base / opponentShare <= c.hold) continue;  // one that moves at once
                if (!opponentShare && spend == 1) continue;
                inout.levelIncrement = c.increment;
                inout.guiCharge = c.hold;
                inout.moveOverhead = cost;
                long long clock = c.base, opponent = c.base;
                // Without the opponent's clock: as many moves as three fifths of the clock pays for at the hold.
                const int lasts = opponentShare ? 400 : std::min(120, 3 * c.base / (5 * (c.hold - c.increment)));
                for (int move = 0; move < lasts && opponent > 0; ++move) {
                    game->ply = 2 * move;
                    inout.opponentClock = opponentShare ? static_cast<int>(opponent) : -1;
                    const Share s = Take(static_cast<int>(clock));
                    if (clock > 1000) {
                        EXPECT_GE(s.hard, c.hold - c.hold / 4 - cost) << c.base << " move " << move;
                    }
                    const long long took = (spend == 0 && 5 * s.soft / 3 < s.hard ? 5 * s.soft / 3 : s.hard) + cost;
                    clock -= (took > c.hold ? took : c.hold) - c.increment;
                    ASSERT_GT(clock, 0) << c.base << "+" << c.increment << " hold " << c.hold << " opponent 1/"
                                        << opponentShare << " spending " << spend << " move " << move;
                    const long long spent = opponentShare ? opponent / opponentShare : 0;
                    opponent -= (spent > c.hold ? spent : c.hold) - c.increment;
                }
            }
    game->ply = 0;
}

TEST_F(TimeShareTest, NoHoldNoChange) {
    // Without a GUI that holds the moves, the opponent's clock changes nothing.
    for (int inc : {0, 200})
        for (int remaining : {500, 5000, 20000}) {
            inout.levelIncrement = inc;
            inout.opponentClock = -1;
            const Share before = Take(remaining);
            for (int opponent : {0, remaining / 2, remaining * 2}) {
                inout.opponentClock = opponent;
                const Share after = Take(remaining);
                EXPECT_EQ(after.hard, before.hard);
                EXPECT_EQ(after.soft, before.soft);
            }
        }
}
