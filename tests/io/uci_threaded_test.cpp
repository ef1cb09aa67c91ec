// Transcripts of the UCI mode that search: go with each limit, the info and bestmove lines, scores from the
// side to move, the same search as in xboard mode, stop, ponderhit, isready and other commands while the
// search runs, a serious game as Scid plays it, positions without a move, bad input that leaves no position
// to play from, and searchmoves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
// White mates with Ra8; Black to move is mated at once after Kb8 and Rh8; White mates in two with Kb6.
const char* const kMateInOne = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
const char* const kMatedInOne = "k7/8/1K6/8/8/8/8/7R b - - 0 1";
const char* const kMateInTwo = "k7/8/2K5/8/8/8/8/7R w - - 0 1";

Position FromFen(const std::string& fen) {
    Position p;
    EXPECT_EQ(p.SetPosition(fen.c_str()), 0) << fen;
    return p;
}

// The position after the moves of a "position ... moves" list, from the start position.
Position AfterMoves(const std::vector<std::string>& moves, const std::string& fen = kStart) {
    Position p = FromFen(fen);
    for (const std::string& m : moves) EXPECT_TRUE(PlayLegal(p, m)) << m;
    return p;
}

std::string Join(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
}

// Sends a go and checks its search; returns the bestmove text.
std::string Search(UciTranscript& t, const std::string& position, const std::string& go, const Position& pos,
                   std::vector<Info>* infos = nullptr) {
    t.engine().Send(position + "\n" + go + "\n");
    std::vector<std::string> before;
    const std::string best = t.ReadBestMove(&before);
    EXPECT_FALSE(best.empty()) << "no bestmove after " << go;
    if (best.empty()) return "";
    return CheckSearch(before, best, pos, infos);
}

// After a bestmove nothing more comes: no second bestmove for the same go.
void ExpectQuiet(UciTranscript& t) { EXPECT_EQ(t.Run(""), std::vector<std::string>{}); }

class UciThreadedTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

}  // namespace

TEST_F(UciThreadedTest, GoDepth) {
    UciTranscript t;
    t.Run("setoption name MinOut value 1\n");
    struct Case {
        std::string fen;
        std::vector<std::string> moves;
    };
    const std::vector<Case> cases = {
        {kStart, {}},
        {kStart, {"e2e4"}},
        {kStart, {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6"}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {"e1g1", "e8c8"}},
        {"8/P6k/8/8/8/8/6p1/K7 w - - 0 1", {"a7a8q", "g2g1n"}},
    };
    for (const Case& c : cases) {
        const std::string position =
            (c.fen == kStart ? std::string("position startpos") : "position fen " + c.fen) +
            (c.moves.empty() ? "" : " moves " + Join(c.moves));
        std::vector<Info> infos;
        t.Run("ucinewgame\n");
        Search(t, position, "go depth 5", AfterMoves(c.moves, c.fen), &infos);
        ASSERT_FALSE(infos.empty()) << position;
        // With MinOut 1 and a new table every depth is printed; the final line repeats the last depth.
        for (size_t i = 0; i < infos.size(); ++i) EXPECT_LE(infos[i].depth, 5) << position;
        EXPECT_EQ(infos.front().depth, 1) << position;
        EXPECT_EQ(infos.back().depth, 5) << position;
        ExpectQuiet(t);
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, ScoresFromTheSideToMove) {
    UciTranscript t;
    struct Case {
        const char* fen;
        bool mate;
        int low, high;  // the final score lies in [low, high]
    };
    const std::vector<Case> cases = {
        // A queen up, with either side to move, is a large plus for the side to move.
        {"4k3/8/8/8/8/8/q7/4K3 b - - 0 1", false, 500, 2000},
        {"4k3/8/8/8/8/8/Q7/4K3 w - - 0 1", false, 500, 2000},
        {"4k3/8/8/8/8/8/Q7/4K3 b - - 0 1", false, -2000, -500},
        {kMateInOne, true, 1, 1},
        {kMatedInOne, true, -1, -1},
        {kMateInTwo, true, 2, 2},
    };
    for (const Case& c : cases) {
        // Mate scores in the table are not adjusted for the ply: each position starts a new game.
        t.Run("ucinewgame\n");
        std::vector<Info> infos;
        Search(t, std::string("position fen ") + c.fen, "go depth 6", FromFen(c.fen), &infos);
        ASSERT_FALSE(infos.empty()) << c.fen;
        EXPECT_EQ(infos.back().mate, c.mate) << c.fen;
        EXPECT_GE(infos.back().score, c.low) << c.fen;
        EXPECT_LE(infos.back().score, c.high) << c.fen;
    }
    EXPECT_EQ(Search(t, std::string("position fen ") + kMateInOne, "go depth 3", FromFen(kMateInOne)), "a1a8");
    EXPECT_EQ(t.Quit(), 0);
}

namespace {

// A thinking line of the xboard mode: depth, nodes and the moves of its line.
bool ParseThinking(const std::string& s, Info& info) {
    int depth, score, time;
    unsigned nodes;
    int used = 0;
    if (s.size() < 2 || s[0] != ' ') return false;
    if (std::sscanf(s.c_str(), "%d %d %d %u%n", &depth, &score, &time, &nodes, &used) != 4) return false;
    info.depth = depth;
    info.nodes = nodes;
    info.pv.clear();
    for (const std::string& w : Words(s.substr(static_cast<size_t>(used))))
        if (w.size() >= 4 && w[0] >= 'a' && w[0] <= 'h') info.pv.push_back(w);
    return true;
}

}  // namespace

TEST_F(UciThreadedTest, SameSearchAsXboard) {
    // The same game in both modes: after nineteen half-moves the engine (Black) thinks, the game goes on past
    // the twentieth half-move and it thinks again. Each thinking line must match its info line.
    const std::vector<std::string> opening = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4",
                                              "g8f6", "e1g1", "f8e7", "f1e1", "b7b5", "a4b3", "d7d6",
                                              "c2c3", "e8g8", "h2h3", "c6a5", "b3c2"};
    Transcript x;
    x.engine().Send("new\nforce\n");
    for (const std::string& m : opening) x.engine().Send(m + "\n");
    x.engine().Send("sd 6\ntime 1000000\ngo\n");
    auto readXboard = [&](std::vector<Info>& lines) {
        std::vector<std::string> seen;
        EXPECT_TRUE(x.engine().ReadUntil([](const std::string& l) { return StartsWith(l, "move "); }, seen,
                                         kSearchTimeoutMs));
        for (const std::string& l : seen) {
            Info info;
            if (ParseThinking(l, info)) lines.push_back(info);
        }
        return seen.empty() ? std::string() : seen.back().substr(5);
    };
    std::vector<Info> xboardFirst, xboardSecond;
    const std::string engineMove = readXboard(xboardFirst);
    Position pos = AfterMoves(opening);
    ASSERT_TRUE(PlayLegal(pos, engineMove)) << engineMove;
    char reply[8] = {};
    pos.MoveToStringLong(testutil::LegalMoves(pos).front(), reply);
    x.engine().Send(std::string(reply) + "\n");
    const std::string engineMove2 = readXboard(xboardSecond);

    UciTranscript u;
    u.Run("ucinewgame\n");
    std::vector<Info> uciFirst, uciSecond;
    const std::string position = "position startpos moves " + Join(opening);
    EXPECT_EQ(Search(u, position, "go depth 6", AfterMoves(opening), &uciFirst), engineMove);
    std::vector<std::string> later = opening;
    later.push_back(engineMove);
    later.push_back(reply);
    EXPECT_EQ(Search(u, "position startpos moves " + Join(later), "go depth 6", AfterMoves(later), &uciSecond),
              engineMove2);

    for (auto* pair : {&xboardFirst, &xboardSecond}) ASSERT_FALSE(pair->empty());
    // The final info line sums up the search; the lines before it are the thinking lines.
    ASSERT_FALSE(uciFirst.empty());
    ASSERT_FALSE(uciSecond.empty());
    uciFirst.pop_back();
    uciSecond.pop_back();
    for (auto [xs, us] : {std::pair{&xboardFirst, &uciFirst}, std::pair{&xboardSecond, &uciSecond}}) {
        ASSERT_EQ(xs->size(), us->size());
        for (size_t i = 0; i < xs->size(); ++i) {
            EXPECT_EQ((*xs)[i].depth, (*us)[i].depth) << i;
            EXPECT_EQ((*xs)[i].nodes, (*us)[i].nodes) << i;
            EXPECT_EQ((*xs)[i].pv, (*us)[i].pv) << i;
        }
    }
    EXPECT_EQ(x.Quit(), 0);
    EXPECT_EQ(u.Quit(), 0);
}

TEST_F(UciThreadedTest, TimeLimits) {
    UciTranscript t;
    const Position start;
    // Each ends with a legal move; without its limit the search from the start position would not end.
    for (const char* go : {"go movetime 1", "go movetime 300", "go wtime 100 btime 100", "go wtime 100 btime 100 winc 50 binc 50",
                           "go wtime 3000 btime 3000 movestogo 1", "go wtime 0 btime 0", "go wtime -20 btime -20"}) {
        std::vector<Info> infos;
        Search(t, "position startpos", go, start, &infos);
        ExpectQuiet(t);
    }
    // The clock of the side to move counts: Black's.
    Search(t, "position startpos moves e2e4", "go wtime 100000000 btime 100", AfterMoves({"e2e4"}));
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, MoveTimeIsUsed) {
    // movetime promises the time to the move: the answer comes at about its end, not after two thirds of it
    // (a lower bound only, which a slow machine cannot break).
    UciTranscript t;
    const Position start;
    const auto begin = std::chrono::steady_clock::now();
    Search(t, "position startpos", "go movetime 600", start);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_GE(ms, 550);
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, StrengthControl) {
    const Position start;
    // Off, or on at the top level, nothing changes: the same lines and node counts as a fresh engine.
    std::vector<std::vector<std::string>> lines;
    for (const char* options : {"", "setoption name UCI_Elo value 1000\n",
                                "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 2000\n"}) {
        UciTranscript t;
        t.Run(options);
        std::vector<Info> infos;
        Search(t, "position startpos", "go depth 6", start, &infos);
        std::vector<std::string> shown;
        for (const Info& i : infos)
            shown.push_back(std::to_string(i.depth) + " " + std::to_string(i.score) + " " + std::to_string(i.nodes) +
                            " " + Join(i.pv));
        lines.push_back(shown);
        EXPECT_EQ(t.Quit(), 0);
    }
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], lines[0]);
    // At the bottom level a move under a long clock takes two iterations and a few thousand nodes, and the
    // choice among the moves is random: a dozen searches of the same position do not all give one move.
    UciTranscript t;
    t.Run("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000\n");
    std::vector<std::string> moves;
    for (int k = 0; k < 12; ++k) {
        std::vector<Info> infos;
        const std::string best = Search(t, "position startpos", "go wtime 600000 btime 600000", start, &infos);
        for (const Info& i : infos) {
            EXPECT_LE(i.depth, 2);
            EXPECT_LE(i.nodes, 12288);
        }
        if (std::find(moves.begin(), moves.end(), best) == moves.end()) moves.push_back(best);
    }
    EXPECT_GE(moves.size(), 2u) << Join(moves);
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, DepthAndNodeLimits) {
    UciTranscript t;
    const Position start;
    std::vector<Info> infos;
    // Depth 0 completes no iteration: the first legal move, with a final line without score.
    t.engine().Send("position startpos\ngo depth 0\n");
    std::vector<std::string> before;
    const std::string best = t.ReadBestMove(&before);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(StartsWith(before.back(), "info depth 0 nodes ")) << before.back();
    std::string move, ponder;
    ASSERT_TRUE(ParseBestMove(best, move, ponder)) << best;
    Position p = start;
    EXPECT_TRUE(PlayLegal(p, move));

    Search(t, "position startpos", "go depth 1", start, &infos);
    EXPECT_EQ(infos.back().depth, 1);
    // A node limit ends the search soon after the count is reached, from the fourth iteration on.
    for (long long limit : {30000LL, 300000LL}) {
        infos.clear();
        Search(t, "position startpos", "go nodes " + std::to_string(limit), start, &infos);
        EXPECT_GE(infos.back().nodes, limit);
        EXPECT_LT(infos.back().nodes, limit + 20000);
    }
    infos.clear();
    Search(t, "position startpos", "go nodes 1 depth 20", start, &infos);
    EXPECT_EQ(infos.back().depth, 4);
    // mate N searches up to 2N plies: the mate in two is found.
    infos.clear();
    Search(t, std::string("position fen ") + kMateInTwo, "go mate 2", FromFen(kMateInTwo), &infos);
    EXPECT_TRUE(infos.back().mate);
    EXPECT_EQ(infos.back().score, 2);
    // Unknown words are reported; the search runs all the same.
    t.engine().Send("position startpos\ngo depth 2 foo searchmoves e2e4 d2d4\n");
    before.clear();
    const std::string best2 = t.ReadBestMove(&before);
    ASSERT_GE(before.size(), 1u);
    EXPECT_EQ(before[0], "info string go: unknown word foo");
    before.erase(before.begin());
    const std::string move2 = CheckSearch(before, best2, start);
    EXPECT_TRUE(move2 == "e2e4" || move2 == "d2d4") << move2;
    EXPECT_EQ(t.Quit(), 0);
}

namespace {

bool OneOf(const std::string& move, const std::vector<std::string>& moves) {
    for (const std::string& m : moves)
        if (m == move) return true;
    return false;
}

// Splits the lines before a bestmove into the info string lines and the rest.
std::vector<std::string> TakeInfoStrings(std::vector<std::string>& lines) {
    std::vector<std::string> strings, rest;
    for (const std::string& l : lines) (StartsWith(l, "info string") ? strings : rest).push_back(l);
    lines = rest;
    return strings;
}

std::string Skipped(const std::string& word) { return "info string searchmoves: " + word + " is not a legal move here, skipped"; }
const char* const kNoneListed = "info string searchmoves: no legal move listed, all moves are searched";

}  // namespace

TEST_F(UciThreadedTest, SearchMovesRestrictTheRoot) {
    UciTranscript t;
    t.Run("setoption name MinOut value 1\n");
    // Black in check after Qxf7+: only the king takes.
    const std::vector<std::string> check = {"e2e4", "e7e5", "d1h5", "g8f6", "h5f7"};
    struct Case {
        std::vector<std::string> moves;  // from the start position
        std::string go;
        std::vector<std::string> infoStrings;
        std::vector<std::string> allowed;  // empty: every move
        int depth;                         // of the final info line; 0 unchecked
    };
    const std::vector<Case> cases = {
        // A move that no search of all moves would choose, alone and in a pair.
        {{}, "go depth 5 searchmoves a2a3", {}, {"a2a3"}, 0},
        {{}, "go depth 5 searchmoves g1h3 b1a3", {}, {"g1h3", "b1a3"}, 5},
        {{"e2e4"}, "go depth 4 searchmoves g8h6 a7a6 h7h5", {}, {"g8h6", "a7a6", "h7h5"}, 4},
        // Words that are no legal move are skipped; a move listed twice counts once; go words after the list
        // are read as usual.
        {{}, "go searchmoves e2e5 h2h3 zz A2A4 h2h3 0000 depth 3", {Skipped("e2e5"), Skipped("zz"), Skipped("0000")},
         {"h2h3", "a2a4"}, 3},
        {check, "go depth 4 searchmoves d7d6 e8f7", {Skipped("d7d6")}, {"e8f7"}, 0},
        // No legal move listed: every move is searched.
        {{}, "go depth 3 searchmoves e7e5 e1e2", {Skipped("e7e5"), Skipped("e1e2"), kNoneListed}, {}, 3},
        {{}, "go depth 3 searchmoves", {kNoneListed}, {}, 3},
        {{}, "go movetime 50 searchmoves f2f3 g2g4", {}, {"f2f3", "g2g4"}, 0},
        // More words than the list has room for.
        {{}, "go depth 3 searchmoves" + [] {
             std::string s;
             for (int i = 0; i < 300; ++i) s += i % 2 ? " b2b3" : " a2a3";
             return s;
         }(),
         {}, {"a2a3", "b2b3"}, 3},
    };
    for (const Case& c : cases) {
        const std::string position = "position startpos" + (c.moves.empty() ? "" : " moves " + Join(c.moves));
        t.engine().Send(position + "\n" + c.go + "\n");
        std::vector<std::string> before;
        const std::string best = t.ReadBestMove(&before);
        ASSERT_FALSE(best.empty()) << c.go;
        EXPECT_EQ(TakeInfoStrings(before), c.infoStrings) << c.go;
        std::vector<Info> infos;
        const std::string move = CheckSearch(before, best, AfterMoves(c.moves), &infos);
        ASSERT_FALSE(infos.empty()) << c.go;
        if (c.depth > 0) {
            EXPECT_EQ(infos.back().depth, c.depth) << c.go;
        }
        if (c.allowed.empty()) continue;
        EXPECT_TRUE(OneOf(move, c.allowed)) << c.go << ": " << best;
        // No line of the search starts with a move outside the list.
        for (const Info& info : infos) {
            if (!info.pv.empty()) {
                EXPECT_TRUE(OneOf(info.pv[0], c.allowed)) << c.go << ": " << info.pv[0];
            }
        }
    }

    // A search that completes no iteration plays the first listed move.
    t.engine().Send("position startpos\ngo depth 0 searchmoves h2h4 b2b4\n");
    std::string move, ponder;
    ASSERT_TRUE(ParseBestMove(t.ReadBestMove(), move, ponder));
    EXPECT_EQ(move, "h2h4");

    // Stopped at once, the search still answers with a listed move; a later go without a list searches all.
    struct Stopped {
        std::string go;
        std::vector<std::string> allowed;
    };
    for (const Stopped& c : std::vector<Stopped>{{"go infinite searchmoves e2e4", {"e2e4"}},
                                                 {"go depth 1 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
                                                 {"go ponder searchmoves b1c3", {"b1c3"}},
                                                 {"go movetime 100000 searchmoves g2g3 b2b3", {"g2g3", "b2b3"}}}) {
        t.engine().Send("position startpos\n" + c.go + "\nstop\n");
        std::vector<std::string> before;
        const std::string best = t.ReadBestMove(&before);
        ASSERT_FALSE(best.empty()) << c.go;
        EXPECT_TRUE(OneOf(CheckSearch(before, best, Position()), c.allowed)) << c.go << ": " << best;
        ExpectQuiet(t);
    }
    // A ponder search keeps its list after ponderhit.
    t.engine().Send("position startpos moves e2e4 e7e5\ngo ponder wtime 2000 btime 2000 searchmoves a2a3 h2h3\nponderhit\n");
    std::vector<std::string> before;
    const std::string best = t.ReadBestMove(&before);
    EXPECT_TRUE(OneOf(CheckSearch(before, best, AfterMoves({"e2e4", "e7e5"})), {"a2a3", "h2h3"})) << best;
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, SearchMovesAndTheTable) {
    UciTranscript t;
    const Position mate = FromFen(kMateInOne);
    const std::string position = std::string("position fen ") + kMateInOne;
    // The table holds the mate at the root: a search restricted to other moves neither takes the table's move
    // or score for the root nor leaves its own result there.
    EXPECT_EQ(Search(t, position, "go depth 5", mate), "a1a8");
    std::vector<Info> infos;
    const std::string restricted = Search(t, position, "go depth 5 searchmoves g1g2 a1a2", mate, &infos);
    EXPECT_TRUE(restricted == "g1g2" || restricted == "a1a2") << restricted;
    ASSERT_FALSE(infos.empty());
    EXPECT_FALSE(infos.back().mate);
    infos.clear();
    EXPECT_EQ(Search(t, position, "go depth 3", mate, &infos), "a1a8");
    ASSERT_FALSE(infos.empty());
    EXPECT_TRUE(infos.back().mate);
    EXPECT_EQ(infos.back().score, 1);
    // With the mating move in the list it is found.
    infos.clear();
    EXPECT_EQ(Search(t, position, "go depth 5 searchmoves g1f1 a1a8", mate, &infos), "a1a8");
    EXPECT_TRUE(infos.back().mate);
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, SearchMovesSkipTheBook) {
    TempDir dir;
    dir.Write("one.pgn", "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n");
    Transcript build;
    build.Run("mkbook " + dir.path() + "/one.pgn " + dir.path() + "/book.bin 10\n");
    EXPECT_EQ(build.Quit(), 0);
    UciTranscript t;
    t.Run("setoption name BookFile value " + dir.path() + "/book.bin\n");
    t.engine().Send("position startpos\ngo wtime 60000 btime 60000\n");
    std::vector<std::string> before;
    EXPECT_EQ(t.ReadBestMove(&before), "bestmove e2e4");
    EXPECT_EQ(before, std::vector<std::string>{"info string book move"});
    // The book would answer e2e4 (or e7e5): a list makes the engine search, even one with the book's move.
    for (const char* go : {"go depth 3 searchmoves d2d4 c2c4", "go depth 3 searchmoves e2e4 d2d4"}) {
        t.engine().Send(std::string("position startpos\n") + go + "\n");
        before.clear();
        const std::string best = t.ReadBestMove(&before);
        EXPECT_TRUE(TakeInfoStrings(before).empty()) << go;
        const std::string move = CheckSearch(before, best, Position());
        EXPECT_TRUE(OneOf(move, Words(go))) << go << ": " << best;
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, StopRightAfterGo) {
    UciTranscript t;
    const Position start;
    for (const char* go : {"go infinite", "go depth 40", "go movetime 100000", "go wtime 300000 btime 300000",
                           "go nodes 1000000000", "go ponder", "go ponder wtime 1000 btime 1000", "go"}) {
        t.engine().Send(std::string("position startpos\n") + go + "\nstop\n");
        std::vector<std::string> before;
        const std::string best = t.ReadBestMove(&before);
        ASSERT_FALSE(best.empty()) << go;
        CheckSearch(before, best, start);
        ExpectQuiet(t);
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, IsReadyAndOtherCommandsDuringSearch) {
    UciTranscript t;
    const Position start;
    t.engine().Send("position startpos\ngo infinite\n");
    std::string line;
    // The first lines of the search show it running; isready is answered at once, without a bestmove.
    ASSERT_TRUE(t.engine().ReadLine(line, kSearchTimeoutMs));
    ASSERT_TRUE(StartsWith(line, "info depth")) << line;
    std::vector<std::string> before = t.Run("debug off\nsetoption name MinOut value 3\n");
    for (const std::string& l : before) EXPECT_TRUE(StartsWith(l, "info depth")) << l;
    // A new position ends the search first: its bestmove is for the old position.
    t.engine().Send("position startpos moves e2e4\n");
    before.clear();
    std::string best = t.ReadBestMove(&before);
    CheckSearch(before, best, start);
    Search(t, "", "go depth 3", AfterMoves({"e2e4"}));
    // So do go, ucinewgame, a new table size and quit.
    for (const char* command : {"go depth 3", "ucinewgame", "setoption name Hash value 8", "setoption name Clear Hash"}) {
        t.engine().Send(std::string("position startpos\ngo infinite\n") + command + "\n");
        before.clear();
        best = t.ReadBestMove(&before);
        CheckSearch(before, best, start);
        if (std::string(command) == "go depth 3") {
            before.clear();
            CheckSearch(before, t.ReadBestMove(&before), start);
        }
        ExpectQuiet(t);
    }
    t.engine().Send("position startpos\ngo infinite\n");
    std::vector<std::string> rest;
    EXPECT_EQ(t.Quit(&rest), 0);
    ASSERT_FALSE(rest.empty());
    EXPECT_TRUE(StartsWith(rest.back(), "bestmove ")) << rest.back();
}

TEST_F(UciThreadedTest, EndOfInputDuringSearch) {
    UciTranscript t;
    t.engine().Send("position startpos\ngo infinite\n");
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, kSearchTimeoutMs));
    EXPECT_EQ(t.engine().CloseAndWait(), 0);
}

TEST_F(UciThreadedTest, InfiniteAndPonderHoldTheBestMove) {
    UciTranscript t;
    const Position mate = FromFen(kMateInOne);
    // The mate ends the search at once, but the bestmove waits for stop, or for ponderhit.
    for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000", "go ponder"}) {
        t.engine().Send(std::string("position fen ") + kMateInOne + "\n" + go + "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (const std::string& l : t.Run("")) EXPECT_TRUE(StartsWith(l, "info depth")) << go << ": " << l;
        t.engine().Send(StartsWith(go, "go ponder") ? "ponderhit\n" : "stop\n");
        std::vector<std::string> before;
        const std::string best = t.ReadBestMove(&before);
        EXPECT_EQ(CheckSearch(before, best, mate), "a1a8") << go;
        ExpectQuiet(t);
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, PonderHitAndMiss) {
    UciTranscript t;
    // The engine pondered on e7e5 after its e2e4: the position holds the predicted reply.
    const std::vector<std::string> predicted = {"e2e4", "e7e5"};
    t.engine().Send("position startpos moves e2e4 e7e5\ngo ponder wtime 2000 btime 2000 winc 0 binc 0\n");
    for (const std::string& l : t.Run("")) EXPECT_TRUE(StartsWith(l, "info depth")) << l;
    // A hit: the search goes on as the engine's own with the clock from now on.
    t.engine().Send("ponderhit\n");
    std::vector<std::string> before;
    std::string best = t.ReadBestMove(&before);
    CheckSearch(before, best, AfterMoves(predicted));
    // A ponderhit after the bestmove is stray: nothing more comes.
    t.engine().Send("ponderhit\n");
    ExpectQuiet(t);

    // A miss: stop ends the ponder search with a bestmove that the GUI drops; the real reply follows.
    t.engine().Send("position startpos moves e2e4 e7e5\ngo ponder wtime 2000 btime 2000\n");
    t.Run("");
    t.engine().Send("stop\n");
    before.clear();
    best = t.ReadBestMove(&before);
    CheckSearch(before, best, AfterMoves(predicted));
    ExpectQuiet(t);
    Search(t, "position startpos moves e2e4 c7c5", "go wtime 2000 btime 2000", AfterMoves({"e2e4", "c7c5"}));
    ExpectQuiet(t);
    EXPECT_EQ(t.Quit(), 0);
}

// Scid's serious game (Play > Serious game) at 1 min + 1 s with the engine as Black, as Scid sent it: the
// Ponder option, then for each move an isready, the position as a FEN and a go with both clocks (no
// ucinewgame, no moves list); when the game is stopped, stop and quit, then "exit" and "quit" again (for an
// xboard engine), which come after the engine has gone.
TEST_F(UciThreadedTest, ScidSeriousGame) {
    UciTranscript t;
    struct Turn {
        const char* fen;
        const char* go;
    };
    const std::vector<Turn> turns = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
         "go wtime 55000 btime 59000 winc 1000 binc 1000"},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
         "go wtime 52000 btime 57000 winc 1000 binc 1000"},
        {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
         "go wtime 49000 btime 55000 winc 1000 binc 1000"},
    };
    t.engine().Send("setoption name Ponder value false\n");
    for (const Turn& turn : turns) {
        // Each isready gets its readyok and nothing else: no second bestmove for the move before.
        EXPECT_EQ(t.Run(""), std::vector<std::string>{}) << turn.fen;
        Search(t, std::string("position fen ") + turn.fen, turn.go, FromFen(turn.fen));
    }
    t.engine().Send("stop\nquit\nexit\n");
    std::vector<std::string> rest;
    EXPECT_EQ(t.Quit(&rest), 0);
    EXPECT_EQ(rest, std::vector<std::string>{});
}

TEST_F(UciThreadedTest, PositionsWithoutAMove) {
    UciTranscript t;
    struct Case {
        std::string position;
        std::string info;
    };
    const std::vector<Case> cases = {
        {"position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0"},
        {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},
        // Fool's mate played out: no result line, only the answer that there is no move.
        {"position startpos moves f2f3 e7e5 g2g4 d8h4", "info depth 0 score mate 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.Run(c.position + "\n"), std::vector<std::string>{}) << c.position;
        t.engine().Send("go depth 5\n");
        std::vector<std::string> before;
        EXPECT_EQ(t.ReadBestMove(&before), "bestmove (none)") << c.position;
        EXPECT_EQ(before, std::vector<std::string>{c.info}) << c.position;
        // In infinite analysis the answer waits for stop.
        t.engine().Send("go infinite\n");
        EXPECT_EQ(t.Run(""), std::vector<std::string>{c.info});
        t.engine().Send("stop\n");
        EXPECT_EQ(t.ReadBestMove(), "bestmove (none)");
        ExpectQuiet(t);
    }
    // A threefold repetition played out is no end here either: the engine still moves.
    const std::vector<std::string> repeat = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    EXPECT_EQ(t.Run("position startpos moves " + Join(repeat) + "\n"), std::vector<std::string>{});
    Search(t, "", "go depth 4", AfterMoves(repeat));
    EXPECT_EQ(t.Quit(), 0);
}

// A GUI sends the whole game with every position command: a game of more than a thousand half-moves (over
// 5000 characters) is set up and played from.
TEST_F(UciThreadedTest, LongGameInOnePositionCommand) {
    UciTranscript t;
    const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<std::string> moves;
    for (int i = 0; i < 1020; ++i) moves.push_back(cycle[i % 4]);
    moves.push_back("e2e4");
    const std::string position = "position startpos moves " + Join(moves);
    ASSERT_GT(position.size(), 5000u);
    EXPECT_EQ(t.Run(position + "\n"), std::vector<std::string>{});
    Search(t, "", "go depth 3", AfterMoves({"e2e4"}));
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(UciThreadedTest, BadInputLeavesNoPosition) {
    UciTranscript t;
    struct Case {
        std::string command;
        std::string info;
    };
    const std::string tooLong = "position startpos moves" + [] {
        std::string s;
        for (int i = 0; i < 2000; ++i) s += i % 2 ? " g8f6 f6g8" : " g1f3 f3g1";
        return s;
    }();
    const std::vector<Case> cases = {
        {"position fen xyz", "info string illegal FEN xyz: no position set"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "info string illegal FEN 8/8/8/8/8/8/8/8 w - - 0 1: no position set"},
        {"position fen 7k/8/8/8/8/8/8/K6R w - - 0 1",
         "info string illegal FEN 7k/8/8/8/8/8/8/K6R w - - 0 1: no position set"},
        {"position fen", "info string position fen without a FEN: no position set"},
        {"position fen moves e2e4", "info string position fen without a FEN: no position set"},
        {"position", "info string position needs startpos or fen: no position set"},
        {"position start", "info string position needs startpos or fen: no position set"},
        {"position startpos e2e4", "info string position: unexpected e2e4: no position set"},
        {"position startpos moves e2e5", "info string illegal move e2e5 in the position command: no position set"},
        {"position startpos moves e2e4 e2e4", "info string illegal move e2e4 in the position command: no position set"},
        {"position startpos moves e7e5", "info string illegal move e7e5 in the position command: no position set"},
        {"position startpos moves e2e4 e7e5 e1g1",
         "info string illegal move e1g1 in the position command: no position set"},
        {"position startpos moves 0000", "info string illegal move 0000 in the position command: no position set"},
        {"position startpos moves e2e4x", "info string illegal move e2e4x in the position command: no position set"},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8",
         "info string illegal move a7a8 in the position command: no position set"},
        {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8k",
         "info string illegal move a7a8k in the position command: no position set"},
        {tooLong, "info string position command too long: no position set"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.Run(c.command + "\n"), std::vector<std::string>{c.info}) << c.command;
        // No position to play from: the answer is that there is no move.
        t.engine().Send("go depth 3\n");
        std::vector<std::string> before;
        EXPECT_EQ(t.ReadBestMove(&before), "bestmove (none)") << c.command;
        EXPECT_EQ(before, std::vector<std::string>{"info string no valid position: send a position command"});
        // A good position afterwards is played from, even one that extends the refused one.
        Search(t, "position startpos moves e2e4", "go depth 3", AfterMoves({"e2e4"}));
    }
    // A number that cannot be read is reported; the rest of the go still counts.
    t.engine().Send("position startpos\ngo depth x movetime 50\n");
    std::vector<std::string> before;
    const std::string best = t.ReadBestMove(&before);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before[0], "info string go: depth needs a number");
    before.erase(before.begin());
    CheckSearch(before, best, Position());
    // Promotions in upper case and a FEN with few fields are accepted.
    Search(t, "position fen 8/P6k/8/8/8/8/8/K7 w moves a7a8Q", "go depth 3", FromFen("Q7/7k/8/8/8/8/8/K7 b - - 0 1"));
    EXPECT_EQ(t.Quit(), 0);
}
