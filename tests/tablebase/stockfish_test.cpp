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
    tbtest::ForRandomThreeMen("QqRrPp", 2024, [&](const std::string& fen, const Position& pos) {
        int score = 0;
        if (!egtbProbe->DoEGTBProbe(pos, score)) return true;
        const int moves = (MATE_SCORE - std::abs(score) + 1) / 2;
        if (score == 0 && draws.size() < 6) draws.push_back({fen, score});
        if (score != 0 && moves >= 1 && moves <= 5 && wins.size() < 30) wins.push_back({fen, score});
        return wins.size() < 30 || draws.size() < 6;
    });
    setenv("KELVANE_TEST_BINARY", kStockfish, 1);
    TempDir work;
    EngineProcess sf(work.path());
    unsetenv("KELVANE_TEST_BINARY");
    ASSERT_TRUE(sf.Running());
    int equal = 0;
    for (const SampleCase& c : wins) {
        SCOPED_TRACE(c.fen);
        const int moves = (MATE_SCORE - std::abs(c.score) + 1) / 2;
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
