// The search thread as the game runs it: the engine's move under time and depth limits, positions without
// a playable move, pondering (also on a forced reply) and analysis, each leaving the game as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/game_fixture.h"

using ThreadedGameTest = GameFixture;

namespace {

std::string Text(Game& g, Move m) {
    char text[8] = {};
    g.position.MoveToStringLong(m, text);
    return text;
}

}  // namespace

TEST_F(ThreadedGameTest, GetMovePlaysALegalMove) {
    struct Case {
        const char* fen;
        int timeMs, depthLimit;
    };
    const Case cases[] = {
        {nullptr, 0, 64},  // no time: the first iterations still complete
        {nullptr, 200, 4},
        {nullptr, 5000, 1},  // a limit that runs no iteration at all
        {nullptr, 5000, 0},
        {"r1b1k2r/pppp1ppp/2n2n2/8/1b6/8/PPP2qPP/RNBQKBNR w KQkq - 0 1", 5000, 64},  // one legal move
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 5000, 64},                           // mate in one
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 100, 64},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(game->NewGame(c.fen), 0);
        const Position before = game->position;
        const RepList reps = game->replist;
        Move m = NOMOVE;
        EXPECT_EQ(game->GetMove(m, c.timeMs, c.depthLimit), 0);
        EXPECT_TRUE(game->IsLegalMove(m)) << (c.fen ? c.fen : "start") << " depth " << c.depthLimit;
        EXPECT_TRUE(game->position.SameState(before));
        EXPECT_EQ(game->replist.count, reps.count);
        EXPECT_EQ(game->scores[0], game->scores[1]);
        EXPECT_FALSE(game->thread.joinable());
    }
    ASSERT_EQ(game->NewGame("r1b1k2r/pppp1ppp/2n2n2/8/1b6/8/PPP2qPP/RNBQKBNR w KQkq - 0 1"), 0);
    Move m = NOMOVE;
    game->GetMove(m, 5000, 64);
    EXPECT_EQ(Text(*game, m), "e1f2");
    ASSERT_EQ(game->NewGame("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"), 0);
    game->GetMove(m, 5000, 64);
    EXPECT_EQ(Text(*game, m), "a1a8");
}

TEST_F(ThreadedGameTest, NoMoveWithoutALegalMove) {
    for (const char* fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
                            "7k/5Q2/8/8/8/8/8/K7 b - - 0 1"}) {                                 // stalemate
        ASSERT_EQ(game->NewGame(fen), 0);
        Move m = 0;
        game->GetMove(m, 1000, 64);
        EXPECT_TRUE(IsNoMove(m)) << fen;
        Move s = 0;
        game->GetMove(s, 1000, 1);
        EXPECT_TRUE(IsNoMove(s)) << fen;
    }
}

TEST_F(ThreadedGameTest, TimedWaitEndsTheSearch) {
    // Analysis mode has no time rule of its own: only the timed wait ends this search.
    inout.mode = 1;
    const auto start = std::chrono::steady_clock::now();
    Move m = NOMOVE;
    game->GetMove(m, 300, 64);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 300);
    EXPECT_TRUE(game->IsLegalMove(m));
    EXPECT_FALSE(game->SearchRunning());
}

TEST_F(ThreadedGameTest, PonderOnAForcedReply) {
    // The opponent (White) has a single legal reply: the prediction search raises the stop flag for it,
    // and the ponder search must start with the flag cleared and go on until it is stopped.
    ASSERT_EQ(game->NewGame("r1b1k2r/pppp1ppp/2n2n2/8/1b6/8/PPP2qPP/RNBQKBNR w KQkq - 0 1"), 0);
    const Position before = game->position;
    const int count = game->replist.count;
    game->Ponder(64);
    ASSERT_TRUE(game->thread.joinable());
    EXPECT_EQ(game->searchtree.stop, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(game->SearchRunning());
    game->StopST();
    EXPECT_FALSE(game->thread.joinable());
    EXPECT_TRUE(game->position.SameState(before));
    EXPECT_EQ(game->replist.count, count);
    EXPECT_EQ(Text(*game, game->searchtree.ponderMove.move), "e1f2");
}

TEST_F(ThreadedGameTest, PonderAndAnalysisLeaveTheGameUnchanged) {
    inout.mode = 2;
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}) ASSERT_EQ(game->PlayMove(m), PLAY_ON);
    const Position before = game->position;
    const int count = game->replist.count;
    for (int round = 0; round < 3; ++round) {
        inout.mode = 0;
        game->Ponder(64);
        EXPECT_TRUE(game->thread.joinable());
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * round));
        game->StopST();
        EXPECT_TRUE(game->position.SameState(before));
        EXPECT_EQ(game->replist.count, count);

        inout.mode = 1;
        game->Analyze(64);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * round));
        game->StopST();
        EXPECT_TRUE(game->position.SameState(before));
        EXPECT_EQ(game->replist.count, count);
    }
    // An analysis that ends by itself (depth limit) keeps its handle until it is stopped.
    game->Analyze(3);
    for (int i = 0; i < 500 && game->SearchRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(game->SearchRunning());
    EXPECT_TRUE(game->thread.joinable());
    game->StopST();
    game->StopST();  // harmless without a thread
    EXPECT_TRUE(game->position.SameState(before));
}
