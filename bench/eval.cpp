// Evaluation benchmark: full evaluations per second and lazy evaluations per second over the positions
// of the real games, with the pawn hash table in place (and full evaluations without it), several runs
// each, median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/evaluation.h"

namespace {

bool TryMove(Position& pos, const char* text) {
    Move m;
    if (pos.StringStandardToMove(text, &m) != 0) return false;
    MoveStruct rec;
    rec.move = m;
    pos.MakeMove(rec);
    if (pos.InCheck(pos.side ^ 1) == 0) return true;
    pos.UndoMove(rec);
    return false;
}

// A move in standard notation; a pinned first candidate is retried with each other piece named by square.
bool PlaySan(Position& pos, const std::string& san) {
    if (TryMove(pos, san.c_str())) return true;
    std::string plain;
    for (char c : san)
        if (c != '+' && c != '#' && c != 'x') plain += c;
    const size_t type = plain.empty() ? 0 : std::string(" KPBNRQ").find(plain[0]);
    if (plain.size() < 3 || type == std::string::npos || type == 0 || type == PAWN) return false;
    for (int slot = 0; slot < 16; ++slot) {
        if (pos.types(pos.side)[slot] != static_cast<int>(type)) continue;
        const int from = pos.squares(pos.side)[slot];
        std::string text = plain.substr(0, 1);
        text += static_cast<char>('a' + FileOf(from));
        text += static_cast<char>('1' + RankOf(from));
        text += plain.substr(plain.size() - 2);
        if (TryMove(pos, text.c_str())) return true;
    }
    return false;
}

std::vector<Position> GamePositions(const std::string& path) {
    std::ifstream in(path);
    std::vector<Position> out;
    Position pos;
    bool broken = false;
    std::string line, tok;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') continue;
        std::istringstream words(line);
        while (words >> tok) {
            if (tok == "1-0" || tok == "0-1" || tok == "1/2-1/2" || tok == "*") {
                out.push_back(pos);
                pos = Position();
                broken = false;
                continue;
            }
            const size_t dot = tok.find_last_of('.');
            if (dot != std::string::npos) tok = tok.substr(dot + 1);
            if (tok.empty() || broken) continue;
            out.push_back(pos);
            if (!PlaySan(pos, tok)) broken = true;
        }
    }
    return out;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

volatile long long sink = 0;

}  // namespace

int main(int argc, char** argv) {
    InitBitBoards();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<Position> positions = GamePositions(std::string(KELVANE_DATA_DIR) + "/games/xboard-matches-clean.pgn");
    if (positions.empty()) {
        std::printf("no positions\n");
        return 1;
    }
    const int loops = std::max(1, 2000000 / static_cast<int>(positions.size()));
    const double calls = static_cast<double>(loops) * static_cast<double>(positions.size());
    std::printf("%zu positions from the real games, %d loops per run, %d runs; pawn hash entry %zu bytes\n",
                positions.size(), loops, runs, sizeof(PawnHashEntry));

    PawnHashTable* table = new PawnHashTable(2);
    std::vector<double> full, lazy, uncached;
    for (int run = 0; run < runs; ++run) {
        pawnHashTable = table;
        long long sum = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int l = 0; l < loops; ++l)
            for (Position& p : positions) sum += evaluation.EvaluatePos(p.side == WHITE ? 1 : -1, &p);
        auto t1 = std::chrono::steady_clock::now();
        full.push_back(calls / Seconds(t0, t1));

        t0 = std::chrono::steady_clock::now();
        for (int l = 0; l < loops; ++l)
            for (Position& p : positions) {
                int score;
                sum += evaluation.TryLazyEval(p.side == WHITE ? 1 : -1, &p, -50, 50, score);
                sum += score;
            }
        t1 = std::chrono::steady_clock::now();
        lazy.push_back(calls / Seconds(t0, t1));

        pawnHashTable = nullptr;
        t0 = std::chrono::steady_clock::now();
        for (int l = 0; l < loops; ++l)
            for (Position& p : positions) sum += evaluation.EvaluatePos(p.side == WHITE ? 1 : -1, &p);
        t1 = std::chrono::steady_clock::now();
        uncached.push_back(calls / Seconds(t0, t1));
        sink = sink + sum;
    }
    std::printf("full evaluations per second (pawn hash 2 MB): %.0f\n", Median(full));
    std::printf("lazy evaluations per second (pawn hash 2 MB): %.0f\n", Median(lazy));
    std::printf("full evaluations per second (no pawn hash):   %.0f\n", Median(uncached));
    delete table;
    return 0;
}
