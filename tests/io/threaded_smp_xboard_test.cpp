// Transcripts of the xboard mode on four search threads (cores 4): ponder hits and misses, Move Now,
// analysis across setboard, moves and undo with the thread count changed, quit while thinking. Every move
// played must be legal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "io/search_transcript.h"

namespace {

class ThreadedSmpXboardTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST_F(ThreadedSmpXboardTest, XboardOnFourThreads) {
    Transcript t;
    t.engine().Send("xboard\nprotover 2\ncores 4\nnew\nhard\npost\nst 1\ngo\n");
    Position pos;
    for (int round = 0; round < 2; ++round) {
        const std::string mine = ReadMove(t);
        ASSERT_TRUE(PlayLegal(pos, mine)) << mine;
        std::vector<std::string> seen;
        ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return StartsWith(l, "Hint: "); }, seen,
                                         kMoveTimeoutMs));
        const std::string hint = seen.back().substr(6);
        Sleep(200);
        // Round 0 plays the predicted move (a hit), round 1 another legal one (a miss).
        std::string reply = hint;
        if (round == 1) {
            for (const char* other : {"a7a6", "h7h6", "a7a5", "h7h5", "g8f6", "b8c6"}) {
                Position copy = pos;
                if (other != hint && PlayLegal(copy, other)) {
                    reply = other;
                    break;
                }
            }
            ASSERT_NE(reply, hint);
        }
        ASSERT_TRUE(PlayLegal(pos, reply)) << reply;
        t.engine().Send(reply + "\n");
    }
    ASSERT_TRUE(PlayLegal(pos, ReadMove(t)));
    // Move Now during a long search.
    t.engine().Send("easy\nforce\nnew\nst 6000\ngo\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return ThinkingDepth(l) >= 4; }, seen, kMoveTimeoutMs));
    t.engine().Send("?\n");
    Position fresh;
    ASSERT_TRUE(PlayLegal(fresh, ReadMove(t)));
    // Analysis across setboard, moves and undo, the thread count changed in the middle.
    t.engine().Send("force\npost\nanalyze\n");
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return ThinkingDepth(l) >= 3; }, seen, kMoveTimeoutMs));
    t.engine().Send("setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\nd2d3\n");
    t.engine().Send("g8f6\ncores 2\nundo\ncores 4\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n");
    seen.clear();
    std::string first;
    ASSERT_TRUE(t.engine().ReadUntil(
        [&](const std::string& l) { return ThinkingDepth(l, &first) >= 1 && first == "a1a8"; }, seen, kMoveTimeoutMs))
        << Lines(seen);
    t.engine().Send("exit\nnew\nst 6000\ngo\n");
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return ThinkingDepth(l) >= 2; }, seen, kMoveTimeoutMs));
    // quit while thinking.
    EXPECT_EQ(t.Quit(), 0);
}
