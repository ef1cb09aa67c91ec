// Helpers for driving the engine in its UCI mode: an engine switched with "uci" in a scratch directory,
// sync by "isready", the info and bestmove lines taken apart, and the check that every line is UCI.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "common/chess_util.h"
#include "io/engine_process.h"

namespace ucitest {

constexpr int kSearchTimeoutMs = 60000;

inline bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

inline std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// An info line of the search: "info depth D score cp X|mate N nodes N nps N time T pv M...".
struct Info {
    int depth = -1;
    bool mate = false;
    int score = 0;
    long long nodes = -1, nps = -1, time = -1;
    std::vector<std::string> pv;
};

// Takes an info line with a score apart; false when it is not one or not in that exact order.
inline bool ParseInfo(const std::string& line, Info& info) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 12 || w[0] != "info" || w[1] != "depth" || w[3] != "score" || (w[4] != "cp" && w[4] != "mate") ||
        w[6] != "nodes" || w[8] != "nps" || w[10] != "time" || (w.size() > 12 && w[12] != "pv"))
        return false;
    try {
        info.depth = std::stoi(w[2]);
        info.mate = w[4] == "mate";
        info.score = std::stoi(w[5]);
        info.nodes = std::stoll(w[7]);
        info.nps = std::stoll(w[9]);
        info.time = std::stoll(w[11]);
    } catch (...) {
        return false;
    }
    info.pv.assign(w.size() > 13 ? w.begin() + 13 : w.end(), w.end());
    return true;
}

// The words of a bestmove line: the move and the ponder move ("" when none).
inline bool ParseBestMove(const std::string& line, std::string& move, std::string& ponder) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != 2 && !(w.size() == 4 && w[2] == "ponder")) return false;
    if (w[0] != "bestmove") return false;
    move = w[1];
    ponder = w.size() == 4 ? w[3] : "";
    return true;
}

// Plays a move text on a position when it names one of the position's legal moves.
inline bool PlayLegal(Position& pos, const std::string& text) {
    for (Move m : testutil::LegalMoves(pos)) {
        char written[8] = {};
        pos.MoveToStringLong(m, written);
        if (text != written) continue;
        static MoveStruct records[256];
        static int used = 0;
        MoveStruct& r = records[used++ % 256];
        r.move = m;
        pos.MakeMove(r);
        return true;
    }
    return false;
}

// A line of the UCI mode: nothing of the xboard protocol, nothing a GUI could not read.
inline bool IsUciOutput(const std::string& s) {
    return s == "uciok" || s == "readyok" || StartsWith(s, "id name ") || StartsWith(s, "id author ") ||
           StartsWith(s, "option name ") || StartsWith(s, "info ") || StartsWith(s, "bestmove ");
}

class UciTranscript {
public:
    explicit UciTranscript(const std::string& ini = "") {
        if (!ini.empty()) dir_.Write("kelvane.ini", ini);
        engine_ = std::make_unique<EngineProcess>(dir_.path());
        EXPECT_TRUE(engine_->ReadStartup(startup)) << "no start-up";
        engine_->Send("uci\n");
        EXPECT_TRUE(engine_->ReadUntil([](const std::string& l) { return l == "uciok"; }, identification,
                                       EngineProcess::kDefaultTimeoutMs))
            << "no uciok";
    }
    EngineProcess& engine() { return *engine_; }
    const std::string& dir() const { return dir_.path(); }

    // Sends the lines and returns everything printed before the "readyok" of a following "isready".
    std::vector<std::string> Run(const std::string& lines, int timeoutMs = EngineProcess::kDefaultTimeoutMs) {
        engine_->Send(lines + "isready\n");
        std::vector<std::string> before;
        EXPECT_TRUE(engine_->ReadUntilLine("readyok", before, timeoutMs)) << "no readyok after " << lines;
        Check(before);
        return before;
    }
    // Reads up to the next bestmove line; the lines before it go into before. "" on a timeout.
    std::string ReadBestMove(std::vector<std::string>* before = nullptr, int timeoutMs = kSearchTimeoutMs) {
        std::vector<std::string> seen;
        if (!engine_->ReadUntil([](const std::string& l) { return StartsWith(l, "bestmove"); }, seen, timeoutMs))
            return "";
        Check(seen);
        if (before) before->assign(seen.begin(), seen.end() - 1);
        return seen.back();
    }
    // Sends "quit" and returns the exit status; the lines printed meanwhile go into rest.
    int Quit(std::vector<std::string>* rest = nullptr) {
        engine_->Send("quit\n");
        std::vector<std::string> seen;
        std::string line;
        while (engine_->ReadLine(line, EngineProcess::kDefaultTimeoutMs)) seen.push_back(line);
        Check(seen);
        if (rest) *rest = seen;
        return engine_->WaitExit();
    }
    static void Check(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) EXPECT_TRUE(IsUciOutput(l)) << "not a UCI line: " << l;
    }

    std::vector<std::string> startup;
    std::vector<std::string> identification;

private:
    TempDir dir_;
    std::unique_ptr<EngineProcess> engine_;
};

// Checks the output of one search: info lines in the exact form with legal lines, a final info line right
// before the bestmove, and a legal bestmove (and ponder move) in the position the moves lead to. Returns
// the bestmove text and the info lines.
inline std::string CheckSearch(const std::vector<std::string>& before, const std::string& best, Position pos,
                               std::vector<Info>* infos = nullptr) {
    std::string move, ponder;
    EXPECT_TRUE(ParseBestMove(best, move, ponder)) << best;
    for (const std::string& l : before) {
        if (StartsWith(l, "info string")) continue;
        Info info;
        EXPECT_TRUE(ParseInfo(l, info)) << l;
        Position p = pos;
        for (const std::string& m : info.pv) EXPECT_TRUE(PlayLegal(p, m)) << "pv " << l;
        if (infos) infos->push_back(info);
    }
    Info last;
    EXPECT_TRUE(!before.empty() && ParseInfo(before.back(), last)) << "no final info line before " << best;
    if (!last.pv.empty()) {
        EXPECT_EQ(last.pv[0], move) << before.back();
    }
    Position p = pos;
    EXPECT_TRUE(PlayLegal(p, move)) << best;
    if (!ponder.empty()) {
        EXPECT_TRUE(PlayLegal(p, ponder)) << best;
    }
    return move;
}

}  // namespace ucitest
