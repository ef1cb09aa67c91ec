// The program's command line, run as a user runs it: help, version, the benchmark and its signature, and
// arguments that are not understood (one line on standard error, exit status 2).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "io/inout.h"
#include "search/searchbench.h"

namespace {

// The status stays -1 when the pipes could not be made or the program was ended by a signal, so it
// matches no exit status the tests expect.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the engine binary with the arguments and no input; collects both outputs and the exit status.
Outcome RunKelvane(const std::vector<std::string>& args) {
    // A variable that is set but empty counts as unset, and the compiled-in path is used.
    const char* own = std::getenv("KELVANE_TEST_BINARY");
    const std::string binary = own && *own ? own : KELVANE_BINARY;
    int outPipe[2], errPipe[2];
    Outcome o;
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return o;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        // With descriptor 0 closed, a read of standard input fails at once instead of waiting on
        // the terminal of the test run.
        close(0);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test process, and the test then sees status 127.
        _exit(127);
    }
    // The parent must drop its copies of the write ends, or read would never report the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&o.out, &o.err};
    int open = 2;
    // Both pipes are served in one loop, because a program blocked on a full error pipe would
    // never finish the output being read. The 60 seconds limit each wait, not the whole run.
    while (open > 0 && poll(fds, 2, 60000) > 0) {
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive without POLLIN, and the read then returns 0 and closes that
            // side. poll skips entries whose descriptor is -1.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

}  // namespace

TEST(CommandLineTest, HelpAndVersion) {
    Outcome o = RunKelvane({"--version"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "Kelvane 2.28\n");
    EXPECT_EQ(o.err, "");
    o = RunKelvane({"--help"});
    EXPECT_EQ(o.status, 0);
    // rfind with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(o.out.rfind("Usage: kelvane [--help | --version | bench [depth [threads [hash]]]]\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("kelvane.ini"), std::string::npos);
    // It names the protocols' commands, the help command and how to quit.
    for (const char* word : {"\"help\"", "xboard", "setboard", "perft", "\"uci\"", "isready", "position", "stop",
                             "\"quit\"", "end of input"})
        EXPECT_NE(o.out.find(word), std::string::npos) << word;
    EXPECT_EQ(o.err, "");
}

TEST(CommandLineTest, ArgumentsNotUnderstood) {
    // The bench cases spoil one argument at a time: depth 0, 64 or not a number, threads 0 or 129,
    // hash 3 or 1025, then one argument too many. The last case is a single empty argument.
    const std::vector<std::vector<std::string>> cases = {
        {"foo"},
        {"-x"},
        {"--version", "extra"},
        {"--help", "me"},
        {"bench", "0"},
        {"bench", "64"},
        {"bench", "x"},
        {"bench", "3x"},
        {"bench", "3", "0"},
        {"bench", "3", "129"},
        {"bench", "3", "2", "3"},
        {"bench", "3", "2", "1025"},
        {"bench", "3", "2", "8", "1"},
        {""},
    };
    for (const auto& args : cases) {
        const Outcome o = RunKelvane(args);
        const std::string shown = args[0] + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(o.status, 2) << shown;
        EXPECT_EQ(o.out, "") << shown;
        ASSERT_FALSE(o.err.empty()) << shown;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;  // one line
        EXPECT_EQ(o.err.rfind("kelvane: ", 0), 0u) << o.err;
    }
}

// "kelvane bench" prints the benchmark's node count, the same as the search benchmark run here, and the speed.
TEST(CommandLineTest, BenchSignature) {
    const Outcome o = RunKelvane({"bench", "3"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // The benchmark runs inside the test process, so these globals are put back afterwards and
    // later tests find them unchanged.
    const int post = inout.post, mode = inout.mode;
    testing::internal::CaptureStdout();
    SearchBench bench;
    bench.Run(3, false);
    testing::internal::GetCapturedStdout();
    inout.post = post;
    inout.mode = mode;
    const std::string nodes = "\nnodes " + std::to_string(bench.Nodes()) + " (full-width " +
                              std::to_string(bench.fullWidth) + ", quiescence " + std::to_string(bench.quiescence) + ")\n";
    // The node counts must agree exactly, while the speed varies from run to run, so only its unit
    // is looked for.
    EXPECT_NE(o.out.find("positions 64 depth 3" + nodes), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(" nodes/s\n"), std::string::npos) << o.out;
}
