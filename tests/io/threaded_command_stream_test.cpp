// Random command streams over the pipe, with short pauses so that lines arrive while the engine thinks,
// ponders, analyses or counts perft: the engine must answer a final ping and exit cleanly after each.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "io/search_transcript.h"

TEST(ThreadedCommandStreamTest, RandomStreamsEndWithAPong) {
    const std::vector<std::string> words = {
        "?", "force", "new", "go", "undo", "remove", "analyze", "exit", "white", "black", "hard", "easy",
        "post", "nopost", "st 0", "st 1", "sd 3", "sd 1", "time 50", "time 500", "otim 100", "level 0 0:05 0",
        "ping 5", "xboard", "protover 2", "memory 8", "option Minimum Output Depth=2", "option Bad=1", "perft 3",
        "perft 25", "print", "result 1-0", "edit", "#", "Ke1", "c", "Ke8", ".", "nps 5", "eval", "bk", "",
        "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "setboard 8/8/8/8/8/8/8/8 w - - 0 1", "setboard junk",
        "setboard 7k/5Q2/8/8/8/8/8/K7 b - - 0 1", "e2e4", "e7e5", "g1f3", "b8c6", "a1a7", "e8f8", "e2e5"};
    std::mt19937 random(20261223);
    for (int run = 0; run < 6; ++run) {
        Transcript t;
        std::string sent;
        int counts = 0, starts = 0;
        const int n = 10 + static_cast<int>(random() % 20);
        for (int i = 0; i < n; ++i) {
            const std::string& w = words[random() % words.size()];
            sent += w + "|";
            t.engine().Send(w + "\n");
            // A count that would never end stops only on a line that comes after it began: wait for its
            // start (every count sent so far prints one), so that the lines behind it can end it.
            if (w.rfind("perft", 0) == 0) ++counts;
            if (w == "perft 25") {
                std::vector<std::string> seen;
                auto started = [&](const std::string& l) { return l == "Startintg perft..." && ++starts == counts; };
                ASSERT_TRUE(t.engine().ReadUntil(started, seen, kMoveTimeoutMs));
            }
            if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
        }
        SCOPED_TRACE(sent);
        std::vector<std::string> before;
        t.engine().Send("force\nping 777\n");
        EXPECT_TRUE(t.engine().ReadUntilLine("pong 777", before, kMoveTimeoutMs));
        EXPECT_EQ(t.Quit(), 0);
    }
}
