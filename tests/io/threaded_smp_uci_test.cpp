// Transcripts of the UCI mode on four search threads (THREADS in the configuration): stop right after go,
// ponderhit and misses, node limits as totals, the thread count changed during a search, quit while
// searching. Every move must be legal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "io/uci_transcript.h"

using namespace ucitest;

namespace {

class ThreadedSmpUciTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

Position After(const std::vector<std::string>& moves) {
    Position p;
    for (const std::string& m : moves) EXPECT_TRUE(PlayLegal(p, m)) << m;
    return p;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST_F(ThreadedSmpUciTest, UciOnFourThreads) {
    UciTranscript t("THREADS 4\n");
    bool listed = false;
    for (const std::string& l : t.identification) listed = listed || l == "option name Threads type spin default 4 min 1 max 128";
    EXPECT_TRUE(listed);
    const Position start;
    for (const char* go : {"go infinite", "go depth 40", "go nodes 1000000000", "go ponder", "go"}) {
        t.engine().Send(std::string("position startpos\n") + go + "\nstop\n");
        std::vector<std::string> before;
        const std::string best = t.ReadBestMove(&before);
        ASSERT_FALSE(best.empty()) << go;
        CheckSearch(before, best, start);
        EXPECT_TRUE(t.Run("").empty());
    }
    // A hit: the ponder search goes on with the clock; a miss: stop, then a search of the real position.
    const Position predicted = After({"e2e4", "e7e5"});
    t.engine().Send("position startpos moves e2e4 e7e5\ngo ponder wtime 1000 btime 1000\n");
    Sleep(100);
    t.engine().Send("ponderhit\n");
    std::vector<std::string> before;
    CheckSearch(before, t.ReadBestMove(&before), predicted);
    t.engine().Send("position startpos moves e2e4 e7e5\ngo ponder wtime 1000 btime 1000\n");
    Sleep(50);
    t.engine().Send("stop\nposition startpos moves e2e4 c7c5\ngo wtime 1000 btime 1000\n");
    before.clear();
    CheckSearch(before, t.ReadBestMove(&before), predicted);
    before.clear();
    CheckSearch(before, t.ReadBestMove(&before), After({"e2e4", "c7c5"}));
    // The node limit counts the nodes of every thread.
    t.engine().Send("position startpos\ngo nodes 300000\n");
    before.clear();
    CheckSearch(before, t.ReadBestMove(&before), start);
    Info last;
    ASSERT_TRUE(!before.empty() && ParseInfo(before.back(), last));
    EXPECT_GE(last.nodes, 300000);
    EXPECT_LT(last.nodes, 450000);
    // The thread count changed during a search and between searches.
    for (const char* count : {"2", "1", "6", "4"}) {
        t.engine().Send("position startpos\ngo infinite\n");
        Sleep(20);
        t.engine().Send(std::string("setoption name Threads value ") + count + "\nstop\n");
        before.clear();
        CheckSearch(before, t.ReadBestMove(&before), start);
        before.clear();
        t.engine().Send("position startpos moves e2e4\ngo depth 5\n");
        CheckSearch(before, t.ReadBestMove(&before), After({"e2e4"}));
    }
    // quit during a search.
    t.engine().Send("position startpos\ngo infinite\n");
    Sleep(20);
    std::vector<std::string> rest;
    EXPECT_EQ(t.Quit(&rest), 0);
}

