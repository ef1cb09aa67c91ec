// Helpers for driving the engine binary in tests: an engine started in a scratch directory with its
// start-up read, and the board diagram that "print" shows.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "io/engine_process.h"

class Transcript {
public:
    explicit Transcript(const std::string& ini = "") {
        if (!ini.empty()) dir_.Write("kelvane.ini", ini);
        engine_ = std::make_unique<EngineProcess>(dir_.path());
        std::vector<std::string> startup;
        EXPECT_TRUE(engine_->ReadStartup(startup)) << "no start-up";
    }
    EngineProcess& engine() { return *engine_; }
    // Sends the lines and returns everything they printed (read up to the reply of a following "xboard").
    std::vector<std::string> Run(const std::string& lines, int timeoutMs = EngineProcess::kDefaultTimeoutMs) {
        engine_->Send(lines);
        return engine_->Sync(timeoutMs);
    }
    // Sends "quit" and returns the exit status.
    int Quit() {
        engine_->Send("quit\n");
        return engine_->WaitExit();
    }
    const std::string& dir() const { return dir_.path(); }

private:
    TempDir dir_;
    std::unique_ptr<EngineProcess> engine_;
};

// The fourteen lines of the diagram: pieces, rule, eight ranks, rule, key, rights, side, two material lines.
constexpr size_t kDiagramLines = 16;
