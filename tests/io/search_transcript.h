// Helpers for transcripts in which the engine searches: reading thinking lines and move lines, and
// checking the engine's moves on a position of the test's own.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "board/position.h"
#include "io/transcript.h"

constexpr int kMoveTimeoutMs = 60000;

inline bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
inline bool IsMoveLine(const std::string& s) { return StartsWith(s, "move "); }

// A thinking line: depth, score, time, nodes, then the principal line. Returns the depth, or -1; the score
// and the first move of the line are written where asked.
inline int ThinkingDepth(const std::string& s, std::string* firstMove = nullptr, int* scoreOut = nullptr) {
    int depth, score, time, nodes, used = 0;
    if (s.size() < 2 || s[0] != ' ') return -1;
    if (std::sscanf(s.c_str(), "%d %d %d %d%n", &depth, &score, &time, &nodes, &used) != 4) return -1;
    if (firstMove) {
        char move[16] = {};
        *firstMove = std::sscanf(s.c_str() + used, "%15s", move) == 1 ? move : "";
    }
    if (scoreOut) *scoreOut = score;
    return depth;
}

// Plays a move text on a position after checking that it is legal there.
inline bool PlayLegal(Position& pos, const std::string& text) {
    static MoveStruct records[64];
    static int used = 0;
    MoveStruct& r = records[used++ % 64];
    r.move = pos.LegalMoveFromText(text.c_str());
    return pos.MakeIfLegal(r) >= 0;
}

// Reads up to the engine's move line; returns the move text ("" on a timeout).
inline std::string ReadMove(Transcript& t, std::vector<std::string>* before = nullptr) {
    std::vector<std::string> seen;
    if (!t.engine().ReadUntil(IsMoveLine, seen, kMoveTimeoutMs)) return "";
    if (before) before->assign(seen.begin(), seen.end() - 1);
    return seen.back().substr(5);
}
