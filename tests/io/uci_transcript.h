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

// An info line of the search: "info depth D seldepth S [multipv I] score cp X|mate N [lowerbound|upperbound]
// nodes N nps N time T hashfull H tbhits B pv M...".
struct Info {
    int depth = -1;
    int seldepth = -1;
    int multipv = 0;  // 0: not given
    bool mate = false;
    int score = 0;
    std::string bound;  // "", "lowerbound" or "upperbound"
    long long nodes = -1, nps = -1, time = -1, hashfull = -1, tbhits = -1;
    std::vector<std::string> pv;
};

// Takes an info line with a score apart; false when it is not one or not in that exact order.
inline bool ParseInfo(const std::string& line, Info& info) {
    const std::vector<std::string> w = Words(line);
    size_t i = 0;
    auto word = [&](const char* expected) { return i < w.size() && w[i] == expected ? (++i, true) : false; };
    auto number = [&](long long& out) {
        if (i >= w.size()) return false;
        try {
            size_t used = 0;
            out = std::stoll(w[i], &used);
            if (used != w[i].size()) return false;
        } catch (...) {
            return false;
        }
        ++i;
        return true;
    };
    long long depth, seldepth, multipv = 0, score;
    if (!word("info") || !word("depth") || !number(depth) || !word("seldepth") || !number(seldepth)) return false;
    if (word("multipv") && !number(multipv)) return false;
    if (!word("score")) return false;
    const bool mate = word("mate");
    if (!mate && !word("cp")) return false;
    if (!number(score)) return false;
    std::string bound;
    if (word("lowerbound")) bound = "lowerbound";
    else if (word("upperbound")) bound = "upperbound";
    if (!word("nodes") || !number(info.nodes) || !word("nps") || !number(info.nps) || !word("time") ||
        !number(info.time) || !word("hashfull") || !number(info.hashfull) || !word("tbhits") || !number(info.tbhits))
        return false;
    if (i < w.size() && !word("pv")) return false;
    info.depth = static_cast<int>(depth);
    info.seldepth = static_cast<int>(seldepth);
    info.multipv = static_cast<int>(multipv);
    info.mate = mate;
    info.score = static_cast<int>(score);
    info.bound = bound;
    info.pv.assign(w.begin() + static_cast<long>(i), w.end());
    return true;
}

// A progress line without a score: "info depth D seldepth S nodes N nps R time T hashfull H tbhits B", or
// "info depth D currmove M currmovenumber K".
inline bool IsProgressLine(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w.size() == 15)
        return w[0] == "info" && w[1] == "depth" && w[3] == "seldepth" && w[5] == "nodes" && w[7] == "nps" &&
               w[9] == "time" && w[11] == "hashfull" && w[13] == "tbhits";
    return w.size() == 7 && w[0] == "info" && w[1] == "depth" && w[3] == "currmove" && w[5] == "currmovenumber";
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
        if (StartsWith(l, "info string") || IsProgressLine(l)) continue;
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
