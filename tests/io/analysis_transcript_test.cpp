// Transcripts of analysis as GUIs and tools ask for it: several best lines (MultiPV) in both protocols, the
// progress lines of a long search, xboard's status line for ".", no book for an analysis request, and an
// analysis that goes on after a mate to the depth asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "common/chess_util.h"
#include "io/transcript.h"
#include "io/uci_transcript.h"

using namespace ucitest;

namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black mates with Ra1 at once; the other moves keep a rook up.
const char* const kBlackMates = "6k1/5ppp/8/8/8/8/r4PPP/6K1 b - - 0 1";
// White has five legal moves: Kg1 and the four pawn moves.
const char* const kFewMoves = "7k/8/8/8/8/8/6PP/7K w - - 0 1";

Position FromFen(const std::string& fen) {
    Position p;
    EXPECT_EQ(p.SetPosition(fen.c_str()), 0) << fen;
    return p;
}

class AnalysisThreadedTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

// Sends a go and reads its search; the info lines with a score go into infos, the rest into other.
std::string Search(UciTranscript& t, const std::string& fen, const std::string& go, std::vector<Info>& infos,
                   std::vector<std::string>* other = nullptr) {
    t.engine().Send("position fen " + fen + "\n" + go + "\n");
    std::vector<std::string> before;
    const std::string best = t.ReadBestMove(&before);
    EXPECT_FALSE(best.empty()) << go;
    if (best.empty()) return "";
    for (const std::string& l : before)
        if (!StartsWith(l, "info depth") || IsProgressLine(l)) {
            if (other) other->push_back(l);
        }
    return CheckSearch(before, best, FromFen(fen), &infos);
}

// The lines of each depth of a several-line search: numbered 1..count in order, distinct first moves,
// scores best first, exact.
void ExpectLines(const std::vector<Info>& infos, int count, const std::string& what) {
    std::map<int, std::vector<Info>> byDepth;
    // The final line (no multipv number) repeats line 1.
    for (const Info& info : infos)
        if (info.multipv > 0) byDepth[info.depth].push_back(info);
    ASSERT_FALSE(byDepth.empty()) << what;
    for (const auto& [depth, lines] : byDepth) {
        ASSERT_EQ(static_cast<int>(lines.size()), count) << what << " depth " << depth;
        std::set<std::string> first;
        for (int i = 0; i < count; ++i) {
            const Info& l = lines[static_cast<size_t>(i)];
            EXPECT_EQ(l.multipv, i + 1) << what << " depth " << depth;
            ASSERT_FALSE(l.pv.empty()) << what;
            first.insert(l.pv[0]);
            EXPECT_EQ(l.bound, "") << what;
            EXPECT_GE(l.seldepth, l.depth) << what;
            // Mate scores are compared through their sign and distance: a mate beats any centipawn score.
            if (i > 0) {
                const Info& p = lines[static_cast<size_t>(i - 1)];
                auto value = [](const Info& x) { return x.mate ? (x.score > 0 ? 1000000 - x.score : -1000000 - x.score) : x.score; };
                EXPECT_GE(value(p), value(l)) << what << " depth " << depth << " line " << i + 1;
            }
        }
        EXPECT_EQ(static_cast<int>(first.size()), count) << what << " depth " << depth << ": a move shown twice";
    }
}

}  // namespace

TEST_F(AnalysisThreadedTest, MultiPvLines) {
    UciTranscript t;
    t.Run("setoption name MinOut value 1\n");
    struct Case {
        const char* fen;
        int multiPv;
        int lines;  // at most the legal moves
    };
    const std::vector<Case> cases = {
        {kStart, 3, 3},
        {kBlackMates, 4, 4},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 5},
        {kFewMoves, 8, 5},
    };
    for (const Case& c : cases) {
        t.Run("ucinewgame\nsetoption name MultiPV value " + std::to_string(c.multiPv) + "\n");
        std::vector<Info> infos;
        const std::string best = Search(t, c.fen, "go depth 6", infos);
        ExpectLines(infos, c.lines, c.fen);
        // The move played is line 1's of the last depth, and the final line repeats it.
        ASSERT_GE(infos.size(), 2u);
        const Info& final = infos.back();
        EXPECT_EQ(final.multipv, 0);
        EXPECT_EQ(final.depth, 6) << c.fen;
        const Info& first = infos[infos.size() - 1 - static_cast<size_t>(c.lines)];
        EXPECT_EQ(first.multipv, 1);
        EXPECT_EQ(first.pv[0], best) << c.fen;
        EXPECT_EQ(final.pv, first.pv) << c.fen;
    }
    // A search stopped inside an iteration (here by its node limit, at any line of it) still plays the best
    // move found so far and sums it up in its final line.
    t.Run("ucinewgame\nsetoption name MultiPV value 3\n");
    for (const int nodes : {5000, 20000, 45000, 90000, 200000}) {
        std::vector<Info> stopped;
        const std::string best = Search(t, kStart, "go nodes " + std::to_string(nodes), stopped);
        ASSERT_FALSE(stopped.empty()) << nodes;
        EXPECT_GE(stopped.back().depth, 3) << nodes;
        EXPECT_EQ(stopped.back().pv.at(0), best) << nodes;
    }
    // Black's mate is line 1 and the only mate.
    t.Run("ucinewgame\nsetoption name MultiPV value 3\n");
    std::vector<Info> infos;
    EXPECT_EQ(Search(t, kBlackMates, "go depth 4", infos), "a2a1");
    for (const Info& i : infos) EXPECT_EQ(i.mate, i.multipv <= 1) << i.multipv;
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(AnalysisThreadedTest, OneLineIsTheSearchAsBefore) {
    // MultiPV 1 after a several-line search is the one-line search: the same lines, depths and node counts,
    // and no multipv word.
    UciTranscript t;
    auto run = [&](const char* setup) {
        t.Run(std::string("ucinewgame\n") + setup);
        std::vector<Info> infos;
        Search(t, kStart, "go depth 7", infos);
        std::vector<std::string> digest;
        for (const Info& i : infos) {
            EXPECT_EQ(i.multipv, 0);
            std::string d = std::to_string(i.depth) + " " + std::to_string(i.score) + " " + std::to_string(i.nodes);
            for (const std::string& m : i.pv) d += " " + m;
            digest.push_back(d);
        }
        return digest;
    };
    const std::vector<std::string> before = run("");
    t.Run("ucinewgame\nsetoption name MultiPV value 4\n");
    std::vector<Info> several;
    Search(t, kStart, "go depth 5", several);
    EXPECT_EQ(run("setoption name MultiPV value 1\n"), before);
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(AnalysisThreadedTest, XboardMultiPvOption) {
    Transcript x;
    x.engine().Send("new\nforce\npost\nsd 5\noption MultiPV=2\nanalyze\n");
    // Each depth from the output depth on shows two lines with different first moves.
    std::map<int, std::vector<std::string>> firstMoves;
    std::vector<std::string> lines;
    ASSERT_TRUE(x.engine().ReadUntil(
        [&](const std::string& l) {
            int depth, score, time;
            unsigned nodes;
            int used = 0;
            if (std::sscanf(l.c_str(), "%d %d %d %u %n", &depth, &score, &time, &nodes, &used) != 4) return false;
            firstMoves[depth].push_back(Words(l.substr(static_cast<size_t>(used))).at(0));
            return depth == 5 && firstMoves[depth].size() == 2;
        },
        lines, kSearchTimeoutMs));
    x.Run("exit\n");
    ASSERT_EQ(firstMoves.size(), 2u);  // depths 4 and 5
    for (const auto& [depth, moves] : firstMoves) {
        ASSERT_EQ(moves.size(), 2u) << depth;
        EXPECT_NE(moves[0], moves[1]) << depth;
    }
    EXPECT_EQ(x.Quit(), 0);
}

TEST_F(AnalysisThreadedTest, ProgressLines) {
    UciTranscript t;
    t.engine().Send("position startpos\ngo infinite\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(3300));
    t.engine().Send("stop\n");
    std::vector<std::string> before;
    const std::string best = t.ReadBestMove(&before);
    CheckSearch(before, best, Position());
    // About one progress line a second (at least two in three seconds, however loaded the machine), each
    // later than the one before, and the root moves by number once a second has passed.
    std::vector<long long> times;
    std::set<std::string> rootMoves;
    for (const std::string& l : before) {
        if (!IsProgressLine(l)) continue;
        const std::vector<std::string> w = Words(l);
        if (w[3] == "currmove") {
            Position p;
            EXPECT_TRUE(PlayLegal(p, w[4])) << l;
            const int number = std::stoi(w[6]);
            EXPECT_GE(number, 1) << l;
            EXPECT_LE(number, 20) << l;
            rootMoves.insert(w[4]);
            continue;
        }
        EXPECT_GE(std::stoi(w[4]), std::stoi(w[2])) << "seldepth below depth: " << l;
        times.push_back(std::stoll(w[10]));
    }
    ASSERT_GE(times.size(), 2u);
    EXPECT_GE(times.front(), 1000);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 1000);
    EXPECT_FALSE(rootMoves.empty());
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(AnalysisThreadedTest, XboardStatusLine) {
    Transcript x;
    // Outside analysis "." is not answered.
    EXPECT_EQ(x.Run(".\n"), std::vector<std::string>{});
    x.engine().Send("new\nforce\nnopost\nanalyze\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The search answers at its next look at the clock, after the lines the main thread prints at once.
    x.engine().Send(".\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(x.engine().ReadUntil([](const std::string& l) { return StartsWith(l, "stat01:"); }, lines,
                                     EngineProcess::kDefaultTimeoutMs));
    lines = {lines.back()};
    long long time, nodes;
    int ply, left, total, used = 0;
    char move[16] = {};
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "stat01: %lld %lld %d %d %d %15s%n", &time, &nodes, &ply, &left, &total, move,
                          &used),
              6)
        << lines[0];
    EXPECT_GE(time, 20);  // centiseconds
    EXPECT_GT(nodes, 0);
    EXPECT_GE(ply, 1);
    EXPECT_EQ(total, 20);
    EXPECT_LT(left, total);
    Position p;
    EXPECT_TRUE(PlayLegal(p, move)) << lines[0];
    EXPECT_EQ(x.Run("exit\n.\n"), std::vector<std::string>{});
    EXPECT_EQ(x.Quit(), 0);
}

TEST_F(AnalysisThreadedTest, NoBookInAnalysis) {
    TempDir dir;
    dir.Write("one.pgn", "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n");
    Transcript build;
    build.Run("mkbook " + dir.path() + "/one.pgn " + dir.path() + "/book.bin 10\n");
    EXPECT_EQ(build.Quit(), 0);
    UciTranscript t;
    t.Run("setoption name BookFile value " + dir.path() + "/book.bin\n");
    struct Case {
        std::string go;
        bool book;
    };
    const std::vector<Case> cases = {
        {"go depth 4", false},
        {"go nodes 20000", false},
        {"go mate 2", false},
        {"go wtime 60000 btime 60000 depth 4", false},
        {"go movetime 200", true},
        {"go wtime 60000 btime 60000", true},
    };
    auto run = [&](const Case& c) {
        t.engine().Send("position startpos\n" + c.go + "\n");
        std::vector<std::string> before;
        const std::string best = t.ReadBestMove(&before);
        if (c.book) {
            EXPECT_EQ(before, std::vector<std::string>{"info string book move"}) << c.go;
            std::string move, ponder;
            EXPECT_TRUE(ParseBestMove(best, move, ponder)) << best;
            EXPECT_EQ(move, "e2e4") << c.go;
            return;
        }
        std::vector<Info> infos;
        CheckSearch(before, best, Position(), &infos);
        EXPECT_FALSE(infos.empty()) << c.go << ": no score";
        EXPECT_TRUE(std::find(before.begin(), before.end(), "info string book move") == before.end()) << c.go;
    };
    for (const Case& c : cases) run(c);
    // go infinite analyses until stop.
    t.engine().Send("position startpos\ngo infinite\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.engine().Send("stop\n");
    std::vector<std::string> before;
    t.ReadBestMove(&before);
    EXPECT_TRUE(std::find(before.begin(), before.end(), "info string book move") == before.end());
    // A GUI in analysis mode gets no book move even with a clock.
    t.Run("setoption name UCI_AnalyseMode value true\n");
    for (const Case& c : cases) run({c.go, false});
    t.Run("setoption name UCI_AnalyseMode value false\n");
    run({"go movetime 200", true});
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(AnalysisThreadedTest, AnalysisGoesOnAfterAMate) {
    UciTranscript t;
    std::vector<Info> infos;
    // Analysis to depth 8 reaches depth 8, whatever the mate at depth 1.
    EXPECT_EQ(Search(t, kBlackMates, "go depth 8", infos), "a2a1");
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().depth, 8);
    EXPECT_TRUE(infos.back().mate);
    EXPECT_EQ(infos.back().score, 1);
    // In play the mate ends the search.
    t.Run("ucinewgame\n");
    infos.clear();
    EXPECT_EQ(Search(t, kBlackMates, "go wtime 100000 btime 100000", infos), "a2a1");
    ASSERT_FALSE(infos.empty());
    EXPECT_LE(infos.back().depth, 3);
    // go mate ends there too.
    t.Run("ucinewgame\n");
    infos.clear();
    EXPECT_EQ(Search(t, kBlackMates, "go mate 5", infos), "a2a1");
    EXPECT_LE(infos.back().depth, 3);
    EXPECT_EQ(t.Quit(), 0);

    // xboard's analysis goes on to its depth too.
    Transcript x;
    x.engine().Send("new\nforce\npost\nsd 6\nsetboard " + std::string(kBlackMates) + "\nanalyze\n");
    std::vector<std::string> lines;
    std::set<int> depths;
    ASSERT_TRUE(x.engine().ReadUntil(
        [&](const std::string& l) {
            int depth, score;
            if (std::sscanf(l.c_str(), "%d %d", &depth, &score) != 2) return false;
            EXPECT_EQ(score, 100001) << l;
            depths.insert(depth);
            return depth == 6;
        },
        lines, kSearchTimeoutMs));
    // Every depth shows its line (a mate is shown below the output depth too), and nothing comes after 6.
    EXPECT_EQ(depths, (std::set<int>{1, 2, 3, 4, 5, 6}));
    for (const std::string& l : x.Run("exit\n")) {
        int depth, score;
        EXPECT_FALSE(std::sscanf(l.c_str(), "%d %d", &depth, &score) == 2 && depth > 6) << l;
    }
    EXPECT_EQ(x.Quit(), 0);
}

TEST_F(AnalysisThreadedTest, MoveOverheadOption) {
    UciTranscript t;
    EXPECT_EQ(t.Run("setoption name Move Overhead value 99999\n"),
              std::vector<std::string>{"info string Move Overhead 99999 is out of range 0 to 5000: 5000 used"});
    // Half of a fixed time at most is kept back: the move still comes, after a search.
    std::vector<Info> infos;
    Search(t, kStart, "go movetime 300", infos);
    EXPECT_FALSE(infos.empty());
    EXPECT_EQ(t.Quit(), 0);
}
