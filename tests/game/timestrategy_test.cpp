// The time share of a move: moves to go, the increment share, and the margin that keeps the share
// inside the clock.
#include <gtest/gtest.h>

#include "game/game_fixture.h"

using TimeStrategyTest = GameFixture;

TEST_F(TimeStrategyTest, Examples) {
    struct Case {
        int levelMoves, incrementMs, ply, remaining, expected;
    };
    const Case cases[] = {
        {0, 0, 0, 60000, 1500},        // no level command, time 6000
        {40, 0, 0, 60000, 60000 / 41}, // level 40 5 0 at the start: 41 moves to go
        {40, 0, 78, 60000, 30000},     // after 39 moves each: 2 to go
        {40, 0, 79, 60000, 30000},
        {40, 0, 80, 60000, 60000 / 41},// the count starts again
        {0, 0, 0, 10000, 250},         // st 10
        {0, 2000, 10, 60000, 1500 + 1600},
        {1, 0, 0, 60000, 30000},       // one move per control
        {0, 0, 33, 5, 0},              // next to nothing on the clock
        {0, 0, 0, 0, 0},
        {0, 5000, 0, -300, 0},         // an overdrawn clock
    };
    for (const Case& c : cases) {
        inout.levelMoves = c.levelMoves;
        inout.levelIncrement = c.incrementMs;
        game->ply = c.ply;
        EXPECT_EQ(game->TimeStrategy(c.remaining), c.expected)
            << c.levelMoves << " " << c.incrementMs << " " << c.ply << " " << c.remaining;
    }
    game->ply = 0;
}

TEST_F(TimeStrategyTest, NeverMoreThanTheClockAllows) {
    // level 0 2 12 and time 100: a quarter second of share plus 9.6 seconds of increment share, with one
    // second on the clock. The share stays inside the clock with a margin for the thread and the GUI.
    inout.levelMoves = 0;
    inout.levelIncrement = 12000;
    const int share = game->TimeStrategy(1000);
    EXPECT_GT(share, 500);
    EXPECT_LE(share, 1000 - 100);
    // Everywhere: a share never exceeds the clock less 50 ms, and is never negative.
    for (int moves : {0, 1, 2, 40, 100000})
        for (int inc : {0, 1000, 60000, 1000000000})
            for (int remaining : {-1000, 0, 1, 49, 50, 51, 100, 1000, 60000, 1000000000}) {
                inout.levelMoves = moves;
                inout.levelIncrement = inc;
                for (int ply : {0, 1, 79, 1023}) {
                    game->ply = ply;
                    const int t = game->TimeStrategy(remaining);
                    EXPECT_GE(t, 0);
                    EXPECT_LE(t, remaining > 50 ? remaining - 50 : 0) << moves << " " << inc << " " << remaining;
                }
            }
    game->ply = 0;
}

TEST_F(TimeStrategyTest, FixedTimePerMove) {
    // st: the same time for every move, capped below the clock's margin as any share.
    struct Case {
        int moveTime, remaining, expected;
    };
    const Case cases[] = {
        {3000, 60000, 3000}, {3000, 3000, 3000 - 50 - 150}, {10000, 10000, 10000 - 50 - 500}, {1000, 0, 0},
    };
    for (const Case& c : cases) {
        inout.moveTime = c.moveTime;
        EXPECT_EQ(game->TimeStrategy(c.remaining), c.expected) << c.moveTime << " " << c.remaining;
    }
    inout.moveTime = 0;
}

TEST_F(TimeStrategyTest, ReserveForTheCostOfAMove) {
    // The measured cost of a move beyond its search comes off the share; when the share cannot pay for it
    // and the first iterations, the next search may stop after its first iteration.
    game->searchtree.firstItersMs = 15;
    struct Case {
        int overhead, remaining, expected, stopDepth;
    };
    const Case cases[] = {
        {0, 60000, 1500, 3},  {40, 60000, 1460, 3}, {40, 2000, 10, 1},
        {20, 1200, 10, 1},    {5, 1200, 25, 3},     {40, 100, 0, 1},
    };
    for (const Case& c : cases) {
        inout.moveOverhead = c.overhead;
        EXPECT_EQ(game->TimeStrategy(c.remaining), c.expected) << c.overhead << " " << c.remaining;
        EXPECT_EQ(game->stopDepthForMove, c.stopDepth) << c.overhead << " " << c.remaining;
    }
    inout.moveOverhead = 0;
    game->stopDepthForMove = 3;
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
