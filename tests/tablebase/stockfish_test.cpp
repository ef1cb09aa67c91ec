// Stockfish as an independent oracle on a sample of 3-man positions with short mates (at most five moves): its mate distance
// (in moves, negative when the side to move is mated) is never shorter than the tablebase distance and at
// depth 26 mostly equal to it (a few longer mates are what a search of that depth finds); drawn positions
// get no mate score.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "io/engine_process.h"
#include "tb_fixture.h"

namespace {

const char* const kStockfish = "/usr/games/stockfish";

struct SampleCase {
    std::string fen;
    int score;  // the wrapper's score
};

class StockfishOracleTest : public tbtest::TablebaseTest {};

// Stockfish's final score for the position: true and the mate distance, or false for a centipawn score.
bool StockfishMate(EngineProcess& sf, const std::string& fen, int& mate, std::string& last) {
    sf.Send("ucinewgame\nposition fen " + fen + " 0 1\ngo depth 26\n");
    std::vector<std::string> seen;
    EXPECT_TRUE(sf.ReadUntil([](const std::string& l) { return l.rfind("bestmove", 0) == 0; }, seen, 60000));
    bool isMate = false;
    for (const std::string& l : seen) {
        const size_t at = l.find(" score ");
        if (at == std::string::npos || l.find(" upperbound") != std::string::npos ||
            l.find(" lowerbound") != std::string::npos)
            continue;
        std::istringstream in(l.substr(at + 7));
        std::string kind;
        int value = 0;
        in >> kind >> value;
        isMate = kind == "mate";
        mate = value;
        last = l;
    }
    return isMate;
}

TEST_F(StockfishOracleTest, MateDistancesOnASample) {
    ASSERT_EQ(access(kStockfish, X_OK), 0) << "stockfish is missing: run scripts/setup.sh";
    // A spread of positions of the queen, rook and pawn tables, both colourings and sides to move.
    std::vector<SampleCase> wins, draws;
    uint32_t seed = 2024;
    const char pieces[] = "QqRrPp";
    while (wins.size() < 30 || draws.size() < 6) {
        seed = seed * 1664525u + 1013904223u;
        const int wk = seed >> 26, bk = (seed >> 20) & 63, sq = 8 + ((seed >> 14) & 63) % 48;
        const char piece = pieces[(seed >> 8) % 6];
        if (wk == bk || wk == sq || bk == sq) continue;
        std::string board(64, '1');
        board[wk] = 'K';
        board[bk] = 'k';
        board[sq] = piece;
        std::string fen;
        for (int r = 7; r >= 0; --r) {
            int empty = 0;
            for (int f = 0; f < 8; ++f) {
                const char c = board[8 * r + f];
                if (c == '1') {
                    ++empty;
                    continue;
                }
                if (empty) fen += static_cast<char>('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            if (r) fen += '/';
        }
        fen += (seed & 128) ? " b - -" : " w - -";
        Position pos;
        int score = 0;
        if (pos.SetPosition(fen.c_str()) != 0 || !egtbProbe->DoEGTBProbe(pos, score)) continue;
        const int moves = (MATE_SCORE - std::abs(score)) / 2;
        if (score == 0 && draws.size() < 6) draws.push_back({fen, score});
        if (score != 0 && moves >= 1 && moves <= 5 && wins.size() < 30) wins.push_back({fen, score});
    }
    setenv("KELVANE_TEST_BINARY", kStockfish, 1);
    TempDir work;
    EngineProcess sf(work.path());
    unsetenv("KELVANE_TEST_BINARY");
    ASSERT_TRUE(sf.Running());
    int equal = 0;
    for (const SampleCase& c : wins) {
        SCOPED_TRACE(c.fen);
        const int moves = (MATE_SCORE - std::abs(c.score)) / 2;
        const int expected = c.score > 0 ? moves : -moves;
        int mate = 0;
        std::string last;
        ASSERT_TRUE(StockfishMate(sf, c.fen, mate, last)) << last;
        ASSERT_EQ(mate > 0, expected > 0) << last;
        EXPECT_LE(std::abs(expected), std::abs(mate)) << "stockfish found a shorter mate: " << last;
        if (mate == expected) ++equal;
    }
    EXPECT_GE(equal, 24) << "of " << wins.size();
    for (const SampleCase& c : draws) {
        int mate = 0;
        std::string last;
        EXPECT_FALSE(StockfishMate(sf, c.fen, mate, last)) << c.fen << ": " << last;
    }
    sf.Send("quit\n");
    sf.WaitExit();
}

}  // namespace
