/*
 * Starts the engine on a pair of pipes and lets tests talk to it in lines under time limits; a
 * scratch directory helper completes it. Output bytes collect in pending_, and ReadLine cuts lines
 * from there. The other reading methods, Sync and WaitExit included, go through ReadLine, so a
 * line taken by one is gone for the next. A positive pid_ means a child not yet reaped, and a
 * descriptor of -1 means closed; the destructor relies on both.
 */
#include "io/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

const char* const EngineProcess::kFeatureLine = "feature setboard=1 san=0 analyze=1 myname=\"Kelvane 2.28\"";

// If a pipe or the fork fails, the members keep their -1 values and Running() is false.
EngineProcess::EngineProcess(const std::string& workDir, const std::vector<std::string>& env,
                             unsigned long long addressSpaceBytes) {
    const char* binary = std::getenv("KELVANE_TEST_BINARY");
    if (!binary || !*binary) binary = KELVANE_BINARY;
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        // The set-up failures have their own exit statuses, 126 here, 125 for the memory limit and
        // 127 for exec, which WaitExit passes on.
        if (chdir(workDir.c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", (workDir + "/.config").c_str(), 1);
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            if (eq == std::string::npos) continue;
            // For "HOME=" eq is 4 and the size 5, so the variable is removed. Entries come after
            // XDG_CONFIG_HOME and can therefore replace it.
            if (eq + 1 == e.size())
                unsetenv(e.substr(0, eq).c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // Set in the child, the limit survives exec and leaves the test process alone.
        if (addressSpaceBytes) {
            const rlimit limit{addressSpaceBytes, addressSpaceBytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
        }
        execl(binary, binary, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return;
    }
    // Otherwise, writing to an engine that has exited would kill the test process. The setting is
    // process-wide and stays in force.
    signal(SIGPIPE, SIG_IGN);
    pid_ = pid;
    toEngine_ = in[1];
    fromEngine_ = out[0];
}

EngineProcess::~EngineProcess() {
    if (toEngine_ >= 0) close(toEngine_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (fromEngine_ >= 0) close(fromEngine_);
}

void EngineProcess::Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

void EngineProcess::Send(const std::string& text) {
    size_t done = 0;
    // A pipe may accept only part of the text, so the rest is offered again until all is written
    // or a write fails.
    while (toEngine_ >= 0 && done < text.size()) {
        const ssize_t n = write(toEngine_, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

bool EngineProcess::ReadLine(std::string& line, int timeoutMs) {
    // The deadline is fixed once, so output trickling in without a newline cannot extend the wait.
    // Lines already buffered are returned first, even with a timeout of 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        if (eof_ || fromEngine_ < 0) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fromEngine_, POLLIN, 0};
        const int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (r == 0 && left <= 0) return false;
        if (r <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fromEngine_, buf, sizeof buf);
        if (n <= 0)
            eof_ = true;
        else
            pending_.append(buf, static_cast<size_t>(n));
    }
}

// The timeout applies to each line anew, not to the whole search.
bool EngineProcess::ReadUntilLine(const std::string& text, std::vector<std::string>& before, int timeoutMs) {
    std::string line;
    while (ReadLine(line, timeoutMs)) {
        if (line == text) return true;
        before.push_back(line);
    }
    return false;
}

std::vector<std::string> EngineProcess::Sync(int timeoutMs) {
    Send("xboard\n");
    std::vector<std::string> before;
    // The marker keeps the result from being empty, so a missing reply cannot pass for silence.
    if (!ReadUntilLine(kFeatureLine, before, timeoutMs)) before.push_back("<no reply to xboard>");
    return before;
}

int EngineProcess::WaitExit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // Keep draining the output so that the engine never blocks on a full pipe.
        std::string ignored;
        while (!eof_ && ReadLine(ignored, 0)) {
        }
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            // Once the child is reaped its number may be reused, so it is forgotten and the
            // destructor signals nobody.
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Death by signal is reported as in a shell: SIGKILL, 9, gives 137.
    return 128 + WTERMSIG(status);
}

void EngineProcess::CloseInput() {
    if (toEngine_ >= 0) {
        close(toEngine_);
        // Later Send calls now do nothing, and the descriptor is not closed twice.
        toEngine_ = -1;
    }
}

int EngineProcess::CloseAndWait(int timeoutMs) {
    CloseInput();
    return WaitExit(timeoutMs);
}

TempDir::TempDir() {
    char pattern[] = "/tmp/kelvane-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    path_ = dir ? dir : "/tmp";
}

TempDir::~TempDir() {
    // When mkdtemp failed, path_ is the shared /tmp itself, which must not be deleted.
    if (path_ != "/tmp") {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

void TempDir::Write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << content;
}
