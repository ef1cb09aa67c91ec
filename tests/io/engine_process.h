// Runs the engine binary as a child process over pipes, as a GUI does: lines are written to its input
// and its output is read line by line with a time limit, so that a hang fails a test instead of blocking it.
#pragma once
#include <string>
#include <vector>

class EngineProcess {
public:
    // Starts the engine in the given working directory (KELVANE_BINARY, or $KELVANE_TEST_BINARY when set).
    // The user's configuration directory is set to workDir/.config, so that no configuration file of the
    // machine is read; env entries "NAME=value" (or "NAME=" to unset) change the environment further. The
    // address space is limited to addressSpaceBytes when that is not 0.
    explicit EngineProcess(const std::string& workDir, const std::vector<std::string>& env = {},
                           unsigned long long addressSpaceBytes = 0);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool Running() const { return pid_ > 0; }
    int pid() const { return pid_; }
    // Sends a signal to the engine process.
    void Signal(int signal);
    // Writes text as it is (add the newline yourself).
    void Send(const std::string& text);
    // Next output line without its newline; false when none arrives within timeoutMs or the output ends.
    bool ReadLine(std::string& line, int timeoutMs);
    // Reads lines until one satisfies pred; all lines read (including that one) are appended to seen.
    template <class Pred>
    bool ReadUntil(Pred pred, std::vector<std::string>& seen, int timeoutMs);
    // Reads lines up to the one equal to text; the lines before it go into before.
    bool ReadUntilLine(const std::string& text, std::vector<std::string>& before, int timeoutMs);
    // Reads the start-up lines up to and including "feature done=1".
    bool ReadStartup(std::vector<std::string>& lines, int timeoutMs = kDefaultTimeoutMs) {
        return ReadUntil([](const std::string& l) { return l == "feature done=1"; }, lines, timeoutMs);
    }
    // Sends "xboard" and returns the lines printed before its feature line: the output of everything sent
    // before (empty when those commands printed nothing).
    std::vector<std::string> Sync(int timeoutMs = kDefaultTimeoutMs);
    // Closes the engine's input and waits for its exit; the exit status, or -1 after a timeout (then killed).
    int CloseAndWait(int timeoutMs = kDefaultTimeoutMs);
    // Closes the engine's input (its end of input); the output can still be read.
    void CloseInput();
    // Waits for the exit after input already written (e.g. "quit"); as CloseAndWait but keeps input open.
    int WaitExit(int timeoutMs = kDefaultTimeoutMs);

    static constexpr int kDefaultTimeoutMs = 30000;
    static const char* const kFeatureLine;

private:
    int pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    std::string pending_;
    bool eof_ = false;
};

template <class Pred>
bool EngineProcess::ReadUntil(Pred pred, std::vector<std::string>& seen, int timeoutMs) {
    std::string line;
    while (ReadLine(line, timeoutMs)) {
        seen.push_back(line);
        if (pred(line)) return true;
    }
    return false;
}

// A scratch directory removed with its files at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    void Write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};
