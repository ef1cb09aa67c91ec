// The engine run from a script, as a shell pipes into it: a test command counts or searches to its end over
// the lines behind it and over the end of input, which are carried out afterwards; the end of input ends a
// timed search at once. At a terminal, Ctrl-C ends the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "io/search_transcript.h"

namespace {

class ThreadedScriptTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

const char* Binary() {
    const char* binary = std::getenv("KELVANE_TEST_BINARY");
    return binary && *binary ? binary : KELVANE_BINARY;
}

// Runs "SCRIPT | kelvane" through the shell in a scratch directory and returns the engine's output lines.
std::vector<std::string> Pipe(const std::string& script) {
    TempDir dir;
    const std::string command = "cd '" + dir.path() + "' && export XDG_CONFIG_HOME='" + dir.path() + "/.config' && " +
                                script + " | '" + Binary() + "'";
    std::vector<std::string> lines;
    FILE* f = popen(command.c_str(), "r");
    if (!f) return lines;
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    EXPECT_EQ(pclose(f), 0) << script;
    return lines;
}

// The lines after start-up ("feature done=1").
std::vector<std::string> AfterStartup(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "feature done=1") return std::vector<std::string>(lines.begin() + i + 1, lines.end());
    return {};
}

size_t Count(const std::vector<std::string>& lines, const char* prefix) {
    size_t n = 0;
    for (const std::string& l : lines) n += StartsWith(l, prefix);
    return n;
}

}  // namespace

TEST_F(ThreadedScriptTest, PipedPerftPrintsItsCount) {
    struct Case {
        const char* script;
        std::vector<std::string> out;  // the lines after start-up, with the perft time cut off
    };
    const Case cases[] = {
        {"echo 'perft 4'", {"Startintg perft...", "...nodes=197281"}},
        {"printf 'perft 4\\nquit\\n'", {"Startintg perft...", "...nodes=197281"}},
        // The lines behind the count are carried out afterwards, in order; new does not cut it.
        {"printf 'perft 3\\nping 1\\nnew\\nperft 2\\nping 2\\n'",
         {"Startintg perft...", "...nodes=8902", "pong 1", "Startintg perft...", "...nodes=400", "pong 2"}},
        {"printf 'setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\\nperft 3\\nquit\\n'",
         {"Startintg perft...", "...nodes=97862"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out = AfterStartup(Pipe(c.script));
        for (std::string& l : out)
            if (StartsWith(l, "...")) l = l.substr(0, l.find(' '));
        EXPECT_EQ(out, c.out) << c.script;
    }
}

// profile's searches over a pipe: each of them runs to its end, also with quit or the end of input behind
// the command, and the lines behind it follow.
TEST_F(ThreadedScriptTest, PipedProfileRunsThroughTheList) {
    for (const char* script : {"printf 'sd 2\\nprofile 1\\nping 1\\nquit\\n'", "printf 'sd 2\\nprofile 1\\n'"}) {
        const std::vector<std::string> out = AfterStartup(Pipe(script));
        EXPECT_EQ(Count(out, "Position "), 64u) << script;
        ASSERT_FALSE(out.empty());
        if (std::string(script).find("ping") != std::string::npos) {
            EXPECT_EQ(out.back(), "pong 1");
        }
    }
}

// At the end of input a search on the engine's move ends at once with its move, although its clock gives
// it many minutes; pondering is no reason to stay either.
TEST_F(ThreadedScriptTest, EndOfInputEndsATimedSearch) {
    for (const char* setting : {"level 0 600 0\ntime 3600000\notim 3600000\n", "st 100000\n", "hard\nst 100000\n"}) {
        Transcript t;
        t.engine().Send(std::string("new\npost\n") + setting + "white\ngo\n");
        std::vector<std::string> seen;
        ASSERT_TRUE(
            t.engine().ReadUntil([](const std::string& l) { return ThinkingDepth(l) >= 4; }, seen, kMoveTimeoutMs))
            << setting;
        t.engine().CloseInput();
        EXPECT_FALSE(ReadMove(t).empty()) << setting;
        EXPECT_EQ(t.engine().WaitExit(kMoveTimeoutMs), 0) << setting;
    }
}

// With a terminal as its input the engine ends on Ctrl-C (the interrupt), in a perft that would never end
// and while it waits for a line; over a pipe the interrupt is ignored (see the pondering transcript).
TEST_F(ThreadedScriptTest, InterruptEndsTheProgramAtATerminal) {
    for (const char* input : {"perft 30\n", ""}) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string slave = ptsname(master);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        TempDir dir;
        const pid_t pid = fork();
        if (pid == 0) {
            const int tty = open(slave.c_str(), O_RDWR | O_NOCTTY);
            if (tty < 0) _exit(126);
            dup2(tty, 0);
            dup2(out[1], 1);
            close(tty);
            close(master);
            close(out[0]);
            close(out[1]);
            if (chdir(dir.path().c_str()) != 0) _exit(126);
            setenv("XDG_CONFIG_HOME", (dir.path() + "/.config").c_str(), 1);
            signal(SIGINT, SIG_DFL);
            execl(Binary(), Binary(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        close(out[1]);
        // Reads the engine's output up to a line starting with the prefix.
        auto readUntil = [&](const std::string& prefix) {
            std::string text;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMoveTimeoutMs);
            while (std::chrono::steady_clock::now() < deadline) {
                pollfd p{out[0], POLLIN, 0};
                if (poll(&p, 1, 100) <= 0) continue;
                char buffer[4096];
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n <= 0) return false;
                text.append(buffer, static_cast<size_t>(n));
                if (text.find("\n" + prefix) != std::string::npos || text.rfind(prefix, 0) == 0) return true;
            }
            return false;
        };
        ASSERT_TRUE(readUntil("feature done=1"));
        if (*input) {
            ASSERT_EQ(write(master, input, std::strlen(input)), static_cast<ssize_t>(std::strlen(input)));
            ASSERT_TRUE(readUntil("Startintg perft..."));
        }
        kill(pid, SIGINT);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < kMoveTimeoutMs / 10 && done == 0; ++i) {
            done = waitpid(pid, &status, WNOHANG);
            if (done == 0) usleep(10000);
        }
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_EQ(done, pid) << "still running after Ctrl-C: " << input;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << input;
        close(out[0]);
        close(master);
    }
}
