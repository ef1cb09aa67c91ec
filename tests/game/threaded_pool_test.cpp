// The game's searches on four threads: start/stop storms of play, pondering and analysis, a ponder hit that
// keeps its search and a miss that searches afresh, thread counts changed between and during searches, and
// a node limit that counts every thread's nodes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "game/game_fixture.h"
#include "search/searchpool.h"

namespace {

class ThreadedPoolTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        searchPool.SetThreads(4);
    }
    void TearDown() override {
        GameFixture::TearDown();
        searchPool.SetThreads(1);
    }
    void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Waits (up to 20 s) until the running search has ended by itself.
    void WaitForEnd() {
        for (int i = 0; i < 2000 && game->SearchRunning(); ++i) Sleep(10);
    }
};

}  // namespace

TEST_F(ThreadedPoolTest, StartStopStormsLeaveTheGameAsItWas) {
    ASSERT_EQ(searchPool.Threads(), 4);
    for (const char* m : {"e2e4", "c7c5", "g1f3", "d7d6"}) ASSERT_EQ(game->PlayMove(m), PLAY_ON);
    const Position before = game->position;
    const int count = game->replist.count;
    for (int round = 0; round < 12; ++round) {
        inout.mode = MODE_ANALYZE;
        game->Analyze(64);
        if (round % 3) Sleep(round);
        game->StopST();
        inout.mode = MODE_NORMAL;
        game->Ponder(64);
        if (round % 2) Sleep(round);
        game->StopST();
        EXPECT_TRUE(game->position.SameState(before)) << round;
        EXPECT_EQ(game->replist.count, count);
        Move m = NOMOVE;
        EXPECT_EQ(game->GetMove(m, round % 4 == 0 ? 0 : 5 * round, 64), 0);
        EXPECT_TRUE(game->IsLegalMove(m)) << round;
        EXPECT_TRUE(game->position.SameState(before));
        EXPECT_EQ(game->searchtree.helpers, nullptr);
    }
}

TEST_F(ThreadedPoolTest, PonderHitKeepsItsSearch) {
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}) ASSERT_EQ(game->PlayMove(m), PLAY_ON);
    inout.engineSide = WHITE;
    const int64_t before = NowMs();
    game->Ponder(64);
    ASSERT_TRUE(game->pondering);
    const std::string predicted = game->ponderText;
    ASSERT_FALSE(predicted.empty());
    EXPECT_TRUE(game->IsPonderHit((predicted + "\n").c_str()));
    EXPECT_FALSE(game->IsPonderHit("a1a2\n"));
    Sleep(300);
    const int64_t hit = NowMs();
    int result = -9;
    Move reply = NOMOVE;
    EXPECT_EQ(game->PonderHit((predicted + "\n").c_str(), 1000, result, reply), 0);
    EXPECT_EQ(result, PLAY_ON);
    EXPECT_FALSE(game->pondering);
    EXPECT_EQ(game->ply, 6);
    EXPECT_TRUE(game->IsLegalMove(reply));
    // The reply comes from the search that began before the hit, on the position after the prediction.
    EXPECT_GE(game->searchtree.startTime, before);
    EXPECT_LT(game->searchtree.startTime, hit - 200);
    EXPECT_EQ(game->searchtree.position->code, game->position.code);
    EXPECT_EQ(game->PlayMove(reply), PLAY_ON);
}

TEST_F(ThreadedPoolTest, PonderMissSearchesAfresh) {
    for (const char* m : {"d2d4", "d7d5", "c2c4"}) ASSERT_EQ(game->PlayMove(m), PLAY_ON);
    inout.engineSide = WHITE;
    game->Ponder(64);
    const std::string predicted = game->ponderText;
    const char* other = predicted == "e7e6" ? "c7c6" : "e7e6";
    EXPECT_FALSE(game->IsPonderHit(other));
    Sleep(100);
    game->StopST();
    ASSERT_EQ(game->PlayMove(other), PLAY_ON);
    const int64_t start = NowMs();
    Move m = NOMOVE;
    EXPECT_EQ(game->GetMove(m, 100, 64), 0);
    EXPECT_TRUE(game->IsLegalMove(m));
    EXPECT_GE(game->searchtree.startTime, start);
}

// A ponder search that ended by itself (it found a mate) still answers the hit at once with its move.
TEST_F(ThreadedPoolTest, PonderHitAfterTheSearchEnded) {
    // Black can only move the a-pawn; whatever it plays, Rg8 mates.
    ASSERT_EQ(game->NewGame("7k/p4K1p/7P/8/8/8/8/6R1 b - - 0 1"), 0);
    inout.engineSide = WHITE;
    game->Ponder(64);
    ASSERT_TRUE(game->pondering);
    WaitForEnd();
    const std::string predicted = game->ponderText;
    int result = -9;
    Move reply = NOMOVE;
    EXPECT_EQ(game->PonderHit(predicted.c_str(), 5000, result, reply), 0);
    EXPECT_EQ(result, PLAY_ON);
    ASSERT_TRUE(game->IsLegalMove(reply));
    EXPECT_GT(game->searchtree.bestScore, MATE_BOUND);
    EXPECT_EQ(game->PlayMove(reply), PLAY_BLACK_MATED);
}

TEST_F(ThreadedPoolTest, ThreadCountChangesBetweenAndDuringSearches) {
    for (int count : {2, 7, 1, 3, 4}) {
        searchPool.SetThreads(count);
        EXPECT_EQ(searchPool.Threads(), count);
        Move m = NOMOVE;
        EXPECT_EQ(game->GetMove(m, 20, 64), 0);
        EXPECT_TRUE(game->IsLegalMove(m)) << count;
    }
    // During an analysis the change waits for the next search.
    inout.mode = MODE_ANALYZE;
    for (int count : {2, 1, 5}) {
        game->Analyze(64);
        Sleep(20);
        searchPool.SetThreads(count);
        EXPECT_EQ(searchPool.Threads(), count);
        Sleep(20);
        game->StopST();
    }
    // A change just as a search starts: the search waits for the new threads or takes the change later.
    for (int round = 0; round < 10; ++round) {
        game->Analyze(64);
        searchPool.SetThreads(2 + round % 4);
        if (round % 2) Sleep(2);
        game->StopST();
    }
    searchPool.SetThreads(5);
    inout.mode = MODE_NORMAL;
    Move m = NOMOVE;
    EXPECT_EQ(game->GetMove(m, 20, 64), 0);
    EXPECT_TRUE(game->IsLegalMove(m));
    EXPECT_EQ(searchPool.Threads(), 5);
    searchPool.SetThreads(0);  // cut to one
    EXPECT_EQ(searchPool.Threads(), 1);
    searchPool.SetThreads(SearchPool::MAX_THREADS + 5);
    EXPECT_EQ(searchPool.Threads(), SearchPool::MAX_THREADS);
    searchPool.SetThreads(4);
}

// A node limit is the total of all threads: the search stops soon after the sum reaches it.
TEST_F(ThreadedPoolTest, NodeLimitCountsEveryThread) {
    SearchTree& tree = game->searchtree;
    tree.InitSearch(&game->position, &game->replist, 0, 0, 100000000, 0, 64, 0);
    tree.nodeLimit = 200000;
    game->StartST();
    WaitForEnd();
    game->StopST();
    EXPECT_GE(tree.TotalNodes(), 200000u);
    EXPECT_LT(tree.TotalNodes(), 300000u);
    EXPECT_GT(tree.helperNodes + tree.helperQnodes, 0u);
    tree.nodeLimit = UINT64_MAX;
}
