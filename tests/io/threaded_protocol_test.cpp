// Transcripts of the protocol as GUIs speak it while the engine searches: the command sequences that
// pychess, gnome-chess, ChessX and xboard send (recorded from those GUIs), input read while the engine thinks
// on its move (move now, the commands that end the search, those carried out at once and those that wait
// for the move), scores for the side to move, set-ups in force and analysis modes, take-backs, pondering
// stopped by easy, a perft stopped by input, and a search when no thread can be started.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "io/search_transcript.h"

namespace {

class ThreadedProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

const char* const kInitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Starts a long search on the engine's move (a fixed 100 minutes a move) and waits for its first lines.
void StartThinking(Transcript& t, const std::string& before = "") {
    t.engine().Send("new\npost\nst 6000\n" + before + "e2e4\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return ThinkingDepth(l) >= 4; }, seen,
                                     kMoveTimeoutMs));
    for (const std::string& l : seen) ASSERT_FALSE(IsMoveLine(l)) << l;
}

// Sends ping n and reads up to its pong; the lines before it go into before.
bool PingPong(Transcript& t, int n, std::vector<std::string>& before) {
    t.engine().Send("ping " + std::to_string(n) + "\n");
    return t.engine().ReadUntilLine("pong " + std::to_string(n), before, kMoveTimeoutMs);
}

bool AnyMoveLine(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (IsMoveLine(l)) return true;
    return false;
}

}  // namespace

TEST_F(ThreadedProtocolTest, MoveNow) {
    Transcript t;
    StartThinking(t);
    const auto start = std::chrono::steady_clock::now();
    t.engine().Send("?\n");
    Position pos;
    ASSERT_TRUE(PlayLegal(pos, "e2e4"));
    const std::string reply = ReadMove(t);
    EXPECT_TRUE(PlayLegal(pos, reply)) << reply;
    // Well before its 100 minutes (a search that ignored "?" would take longer than the test waits).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(t.Run("").empty());
    EXPECT_EQ(t.Quit(), 0);
}

// While the engine thinks, the clock and output settings are carried out at once and the search goes on;
// ping and words it does not know wait for the move, and are answered after it in their order.
TEST_F(ThreadedProtocolTest, LinesWhileThinking) {
    Transcript t;
    StartThinking(t);
    t.engine().Send("time 500000\notim 400000\nlevel 40 5 0\nsd 30\nnopost\npost\nhard\neasy\nping 1\nbogus 3\n");
    t.engine().Send("xboard\nping 2\n");
    // Nothing answers before the move: the lines read during the search are thinking lines only.
    std::vector<std::string> seen;
    std::string line;
    while (t.engine().ReadLine(line, 500)) seen.push_back(line);
    for (const std::string& l : seen) EXPECT_GE(ThinkingDepth(l), 1) << l;
    t.engine().Send("?\n");
    std::vector<std::string> before;
    ASSERT_FALSE(ReadMove(t, &before).empty());
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "pong 1");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "Error (unknown command): bogus");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, EngineProcess::kFeatureLine);
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "pong 2");
    // easy came after hard: no pondering after the move.
    seen.clear();
    ASSERT_TRUE(PingPong(t, 3, seen));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(t.Quit(), 0);
}

// The commands that end the game, the mode or the program end the search without its move, and are then
// carried out; a ping after them is answered at once.
TEST_F(ThreadedProtocolTest, CommandsThatEndTheSearch) {
    struct Case {
        const char* command;
        const char* side;  // side to move afterwards in the diagram, or "" when not checked
    };
    const Case cases[] = {
        {"force\n", "black"},   {"new\n", "white"},        {"setboard 4k3/8/8/8/8/8/8/4K2R b K - 0 1\n", "black"},
        {"undo\n", "white"},    {"remove\n", "white"},     {"result 1-0 {White mates}\n", "black"},
        {"exit\n", "black"},    {"analyze\n", ""},          {"white\n", "black"},
        {"black\n", "black"},
    };
    Transcript t;
    int n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        StartThinking(t);
        t.engine().Send(c.command);
        std::vector<std::string> before;
        ASSERT_TRUE(PingPong(t, ++n, before));
        EXPECT_FALSE(AnyMoveLine(before));
        if (*c.side) {
            t.engine().Send("force\n");
            const std::vector<std::string> diagram = t.Run("print\n");
            ASSERT_EQ(diagram.size(), kDiagramLines);
            EXPECT_EQ(diagram[13], std::string(">> moves ") + c.side);
        }
        // No stale move follows.
        before.clear();
        ASSERT_TRUE(PingPong(t, ++n, before));
        EXPECT_FALSE(AnyMoveLine(before));
        t.Run("exit\n");
    }
    // quit ends the program at once.
    StartThinking(t);
    EXPECT_EQ(t.Quit(), 0);
}

// xboard's New Game while the engine thinks (recorded: force, new, random, the clock, post, hard, ping):
// the old search ends at once, no stale move follows, and the new game's clock is untouched.
TEST_F(ThreadedProtocolTest, XboardNewGameAndMoveNow) {
    Transcript t;
    StartThinking(t);
    t.engine().Send("force\nnew\nrandom\nlevel 40 5 0\npost\nhard\ntime 30000\notim 30000\n");
    std::vector<std::string> before;
    ASSERT_TRUE(PingPong(t, 1, before));
    EXPECT_FALSE(AnyMoveLine(before));
    // The new game goes on normally: the engine answers as Black, and Move Now (ping then "?") works.
    t.engine().Send("st 6000\nd2d4\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return ThinkingDepth(l) >= 4; }, seen,
                                     kMoveTimeoutMs));
    t.engine().Send("?\nping 2\n");
    Position pos;
    ASSERT_TRUE(PlayLegal(pos, "d2d4"));
    EXPECT_TRUE(PlayLegal(pos, ReadMove(t)));
    before.clear();
    t.engine().Send("easy\n");
    ASSERT_TRUE(t.engine().ReadUntilLine("pong 2", before, kMoveTimeoutMs));
    EXPECT_EQ(t.Quit(), 0);
}

// gnome-chess with the engine as White sends xboard, random, hard and go: the engine moves at once.
TEST_F(ThreadedProtocolTest, GnomeChessEngineAsWhite) {
    Transcript t;
    t.engine().Send("xboard\nrandom\nhard\ngo\n");
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, EngineProcess::kFeatureLine);
    Position pos;
    const std::string first = ReadMove(t);
    ASSERT_TRUE(PlayLegal(pos, first)) << first;
    // It goes on as White after the opponent's move.
    Move list[MAX_MOVES];
    const int n = pos.AllMoves(list, pos.InCheck(pos.side));
    for (int i = 0; i < n; ++i) {
        char text[8] = {};
        pos.MoveToStringLong(list[i], text);
        Position copy = pos;
        if (!PlayLegal(copy, text)) continue;
        ASSERT_TRUE(PlayLegal(pos, text));
        t.engine().Send(std::string(text) + "\n");
        break;
    }
    EXPECT_TRUE(PlayLegal(pos, ReadMove(t)));
    EXPECT_EQ(t.Quit(), 0);
}

// Thinking lines show the score of the side to move; the engine as Black a queen up shows a good score.
TEST_F(ThreadedProtocolTest, ScoresForTheSideToMove) {
    Transcript t;
    struct Case {
        const char* fen;
        int sign;  // of the expected scores
    };
    // Colour-mirrored pairs: the side to move a queen up, then a queen down.
    const Case cases[] = {
        {"4k3/8/8/3q4/8/1P6/P1P5/1K6 b - - 0 1", 1},
        {"1k6/p1p5/1p6/8/3Q4/8/8/4K3 w - - 0 1", 1},
        {"4k3/8/8/3q4/8/1P6/P1P5/1K6 w - - 0 1", -1},
        {"1k6/p1p5/1p6/8/3Q4/8/8/4K3 b - - 0 1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        std::vector<std::string> before;
        t.engine().Send(std::string("post\nsd 5\nsetboard ") + c.fen + "\ngo\n");
        ASSERT_FALSE(ReadMove(t, &before).empty());
        int lines = 0;
        for (const std::string& l : before) {
            int score = 0;
            if (ThinkingDepth(l, nullptr, &score) < 1) continue;
            ++lines;
            EXPECT_GT(score * c.sign, 400) << l;
        }
        EXPECT_GT(lines, 0);
        t.Run("force\n");
    }
    // A mate in one for the side to move (Black): 100001, as the protocol writes it.
    t.engine().Send("post\nsd 6\nsetboard 1r4k1/8/8/8/8/8/5PPP/6K1 b - - 0 1\ngo\n");
    std::vector<std::string> before;
    EXPECT_EQ(ReadMove(t, &before), "b8b1");
    int score = 0;
    ASSERT_FALSE(before.empty());
    ASSERT_GE(ThinkingDepth(before.back(), nullptr, &score), 1) << before.back();
    EXPECT_EQ(score, 100001);
    EXPECT_EQ(t.Quit(), 0);
}

// pychess's game with the engine as White (recorded): pychess takes every "feature done=1" as the end of a
// handshake and answers each with new, post and its settings, so only start-up may print it; the features
// are repeated after protover. A second one made pychess send "new" after its "go" and the engine never moved.
TEST_F(ThreadedProtocolTest, PychessEngineAsWhite) {
    Transcript t;
    t.engine().Send("xboard\nprotover 2\naccepted done\n");
    std::vector<std::string> handshake;
    ASSERT_TRUE(PingPong(t, 1, handshake));
    int done = 0, features = 0;
    for (const std::string& l : handshake) {
        done += l == "feature done=1";
        features += StartsWith(l, "feature ping=1 ");
    }
    EXPECT_EQ(done, 0);
    EXPECT_EQ(features, 1);
    t.engine().Send("accepted setboard\naccepted san\naccepted analyze\naccepted myname\naccepted ping\n"
                    "accepted sigint\naccepted memory\nrejected nps\naccepted variants\naccepted option\n"
                    "accepted done\nnew\npost\nhard\nlevel 0 5 0\naccepted setboard\naccepted san\n"
                    "accepted analyze\naccepted myname\ntime 30000\notim 30000\nwhite\ngo\n");
    Position pos;
    const std::string move = ReadMove(t);
    EXPECT_TRUE(PlayLegal(pos, move)) << move;
    t.engine().Send("result * {?}\n");
    EXPECT_EQ(t.Quit(), 0);
}

// pychess's analysis (recorded): each position comes as force, setboard, post, analyze, and after a few
// seconds exit and an empty board to park the engine. Analysis runs with the side to move's scores, and the
// parking set-up raises no error, which pychess shows as a dialog.
TEST_F(ThreadedProtocolTest, PychessAnalysis) {
    Transcript t;
    t.engine().Send("xboard\nprotover 2\naccepted done\nnew\npost\npost\nanalyze\n");
    std::vector<std::string> seen;
    // The features that answer protover.
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return StartsWith(l, "feature ping=1 "); }, seen,
                                     kMoveTimeoutMs));
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                            "4k3/8/8/3q4/8/1P6/P1P5/1K6 b - - 0 1", "1k6/p1p5/1p6/8/3Q4/8/8/4K3 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        t.engine().Send(std::string("force\nsetboard ") + fen + "\npost\nanalyze\n");
        seen.clear();
        int score = 0;
        ASSERT_TRUE(t.engine().ReadUntil([&](const std::string& l) { return ThinkingDepth(l, nullptr, &score) >= 5; },
                                         seen, kMoveTimeoutMs));
        // After 1.e4 neither side is far ahead; a queen up shows as a large plus for the side to move.
        if (fen[0] == 'r')
            EXPECT_GT(score, -100);
        else
            EXPECT_GT(score, 400);
        t.engine().Send("exit\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\n");
        std::vector<std::string> after;
        ASSERT_TRUE(PingPong(t, 1, after));
        for (const std::string& l : after) {
            EXPECT_FALSE(StartsWith(l, "tellusererror")) << l;
            EXPECT_FALSE(IsMoveLine(l)) << l;
        }
    }
    // After its game pychess sends result and quit.
    t.engine().Send("result 1-0 {?}\n");
    EXPECT_EQ(t.Quit(), 0);
}

// Scid's analysis window (recorded): xboard, protover 2, ponder off (Crafty's word, answered as unknown),
// post, then setboard and analyze; each change of position comes as exit, force, setboard, analyze. Scid
// reads the scores as the side to move's.
TEST_F(ThreadedProtocolTest, ScidAnalysis) {
    Transcript t;
    t.engine().Send("xboard\nprotover 2\nponder off\npost\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return l == "Error (unknown command): ponder"; },
                                     seen, kMoveTimeoutMs));
    t.engine().Send(std::string("setboard ") + kInitialFen + "\nanalyze\n");
    for (const char* fen : {"4k3/8/8/3q4/8/1P6/P1P5/1K6 b - - 0 1", "1k6/p1p5/1p6/8/3Q4/8/8/4K3 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        t.engine().Send(std::string("exit\nforce\nsetboard ") + fen + "\nanalyze\n");
        std::vector<std::string> before;
        ASSERT_TRUE(PingPong(t, 1, before));
        int score = 0;
        seen.clear();
        ASSERT_TRUE(t.engine().ReadUntil([&](const std::string& l) { return ThinkingDepth(l, nullptr, &score) >= 5; },
                                         seen, kMoveTimeoutMs));
        EXPECT_GT(score, 400);
        EXPECT_FALSE(AnyMoveLine(seen));
    }
    t.engine().Send("exit\n");
    EXPECT_EQ(t.Quit(), 0);
}

// Set-ups, new games and take-backs during analysis stay in analysis and analyse the new position; a move
// is then analysed, not answered.
TEST_F(ThreadedProtocolTest, AnalysisFollowsSetupsAndTakeBacks) {
    Transcript t;
    // After the lines sent so far are answered, the analysis prints a line whose first move is one of
    // Black's (from rank 7 or 8) or White's.
    auto analyses = [&](bool black) {
        std::vector<std::string> seen;
        EXPECT_TRUE(PingPong(t, 1, seen));
        EXPECT_FALSE(AnyMoveLine(seen));
        std::string first;
        const bool found = t.engine().ReadUntil(
            [&](const std::string& l) {
                return ThinkingDepth(l, &first) >= 1 && first.size() >= 4 && (first[1] >= '7') == black;
            },
            seen, kMoveTimeoutMs);
        EXPECT_FALSE(AnyMoveLine(seen));
        return found;
    };
    t.engine().Send("post\nanalyze\nsetboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\n");
    EXPECT_TRUE(analyses(false));
    // The reproducer: a move after the set-up is analysed, the engine does not answer it.
    t.engine().Send("a1a7\n");
    EXPECT_TRUE(analyses(true));
    t.engine().Send("undo\n");
    EXPECT_TRUE(analyses(false));
    t.engine().Send("new\n");
    EXPECT_TRUE(analyses(false));
    t.engine().Send("e2e4\n");
    EXPECT_TRUE(analyses(true));
    t.engine().Send("e7e5\ng1f3\nremove\n");
    EXPECT_TRUE(analyses(true));
    t.engine().Send("exit\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(PingPong(t, 2, seen));
    const std::vector<std::string> diagram = t.Run("print\n");
    ASSERT_EQ(diagram.size(), kDiagramLines);
    EXPECT_EQ(diagram[6], ". . . . P . . . ");
    EXPECT_EQ(diagram[13], ">> moves black");
    EXPECT_EQ(t.Quit(), 0);
}

// remove takes back the user's move and the engine's reply; the engine keeps its colour.
TEST_F(ThreadedProtocolTest, RemoveKeepsTheColour) {
    Transcript t;
    t.engine().Send("new\nnopost\nsd 3\ne2e4\n");
    ASSERT_FALSE(ReadMove(t).empty());
    t.engine().Send("remove\n");
    std::vector<std::string> diagram = t.Run("print\n");
    ASSERT_EQ(diagram.size(), kDiagramLines);
    EXPECT_EQ(diagram[8], "P P P P P P P P ");
    EXPECT_EQ(diagram[13], ">> moves white");
    t.engine().Send("d2d4\n");
    Position pos;
    ASSERT_TRUE(PlayLegal(pos, "d2d4"));
    EXPECT_TRUE(PlayLegal(pos, ReadMove(t)));
    EXPECT_EQ(t.Quit(), 0);
}

// ChessX's analysis (recorded): each position comes as setboard, post, st 3, go; the engine thinks for the
// fixed time per move (not a fortieth of it) and moves, with either side to move.
TEST_F(ThreadedProtocolTest, ChessxAnalysis) {
    Transcript t;
    t.engine().Send("xboard\nprotover 2\naccepted done\naccepted done\naccepted setboard\nrejected san\n"
                    "accepted analyze\nrejected myname\n");
    std::vector<std::string> seen;
    // The features that answer protover.
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return StartsWith(l, "feature ping=1 "); }, seen,
                                     kMoveTimeoutMs));
    t.Run("");
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"}) {
        SCOPED_TRACE(fen);
        const auto start = std::chrono::steady_clock::now();
        t.engine().Send(std::string("setboard ") + fen + "\npost\nst 3\ngo\n");
        std::vector<std::string> before;
        const std::string move = ReadMove(t, &before);
        Position pos(fen);
        EXPECT_TRUE(PlayLegal(pos, move)) << move;
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
        int lines = 0;
        for (const std::string& l : before) lines += ThinkingDepth(l) >= 4;
        EXPECT_GT(lines, 0);
    }
    EXPECT_EQ(t.Quit(), 0);
}

// gnome-chess with the engine as Black (recorded): each user move comes as force, the move, go; its undo
// button sends force and undo twice; at the end it closes the input.
TEST_F(ThreadedProtocolTest, GnomeChessEngineAsBlack) {
    Transcript t;
    t.engine().Send("xboard\nrandom\neasy\nsd 2\n");
    t.Run("");
    Position pos;
    t.engine().Send("force\ne2e4\ngo\n");
    ASSERT_TRUE(PlayLegal(pos, "e2e4"));
    ASSERT_TRUE(PlayLegal(pos, ReadMove(t)));
    t.engine().Send("force\nundo\nforce\nundo\nforce\nd2d4\ngo\n");
    Position again;
    ASSERT_TRUE(PlayLegal(again, "d2d4"));
    EXPECT_TRUE(PlayLegal(again, ReadMove(t)));
    EXPECT_EQ(t.engine().CloseAndWait(), 0);
}

// easy ends a ponder search at once: once it is answered, no thinking line follows.
TEST_F(ThreadedProtocolTest, EasyStopsPondering) {
    Transcript t;
    t.engine().Send("new\nhard\npost\nst 1\ne2e4\n");
    ASSERT_FALSE(ReadMove(t).empty());
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    ASSERT_TRUE(StartsWith(line, "Hint: ")) << line;
    std::vector<std::string> seen;
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return ThinkingDepth(l) >= 4; }, seen, kMoveTimeoutMs));
    t.engine().Send("easy\n");
    seen.clear();
    ASSERT_TRUE(PingPong(t, 1, seen));
    seen.clear();
    while (t.engine().ReadLine(line, 1000)) seen.push_back(line);
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(t.Quit(), 0);
}

// A perft far too deep to finish ends on a command that ends the game or the program when that command
// arrives after the count began; lines that were already waiting (kept while the engine thought, or sent
// with the perft) wait for the count's end, and so does the end of input.
TEST_F(ThreadedProtocolTest, HugePerftStops) {
    Transcript t;
    t.engine().Send("perft 30\n");
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "Startintg perft...");
    // ping waits for the count; new stops it.
    t.engine().Send("ping 1\nnew\nping 2\n");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line.rfind("...stopped: nodes=", 0), 0u) << line;
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "pong 1");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "pong 2");
    // The board is as before the count.
    EXPECT_EQ(t.Run("print\n")[9], "R N B Q K B N R ");
    // Sent while the engine thinks: the search ends on new; the kept perft then counts to its end with new
    // waiting behind it, and new is carried out after it (the board is the initial one again).
    StartThinking(t);
    t.engine().Send("perft 3\nnew\nping 3\n");
    std::vector<std::string> before;
    ASSERT_TRUE(t.engine().ReadUntilLine("pong 3", before, kMoveTimeoutMs));
    EXPECT_FALSE(AnyMoveLine(before));
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before.back().rfind("...nodes=13160 ", 0), 0u) << before.back();  // perft 3 after e2e4
    const std::vector<std::string> diagram = t.Run("print\n");
    ASSERT_GE(diagram.size(), 10u);
    EXPECT_EQ(diagram[9], "R N B Q K B N R ");
    // quit sent after the count began ends it and the program.
    t.engine().Send("perft 30\n");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "Startintg perft...");
    EXPECT_EQ(t.Quit(), 0);
    // The end of input does not cut a count: it is printed whole, then the program ends.
    Transcript u;
    u.engine().Send("perft 4\n");
    u.engine().CloseInput();
    before.clear();
    EXPECT_TRUE(u.engine().ReadUntil([](const std::string& l) { return StartsWith(l, "..."); }, before, kMoveTimeoutMs));
    EXPECT_EQ(before.back().rfind("...nodes=197281 ", 0), 0u) << before.back();
    EXPECT_EQ(u.engine().WaitExit(), 0);
}

// When no search thread can be started (here a tight address space), the engine says so in one line and
// still answers with a legal move, searched on the main thread within its time.
TEST_F(ThreadedProtocolTest, NoThreadStillMoves) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers need far more address space than the limit leaves";
#else
    TempDir dir;
    dir.Write("kelvane.ini", "HASH_SIZE 256\n");
    // The address space the engine holds after its start-up, measured on a first run.
    unsigned long long vmKb = 0;
    {
        EngineProcess probe(dir.path());
        std::vector<std::string> lines;
        ASSERT_TRUE(probe.ReadStartup(lines));
        std::ifstream status("/proc/" + std::to_string(probe.pid()) + "/status");
        std::string key;
        while (status >> key)
            if (key == "VmSize:") status >> vmKb;
        probe.Send("quit\n");
        EXPECT_EQ(probe.WaitExit(), 0);
    }
    ASSERT_GT(vmKb, 0u);
    // Two megabytes more: room for the main thread's stack, not for a thread's.
    EngineProcess engine(dir.path(), {}, (vmKb + 2048) * 1024);
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadStartup(lines));
    engine.Send("nopost\nst 1\nnew\nwhite\ngo\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(engine.ReadUntil(IsMoveLine, seen, kMoveTimeoutMs));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Search thread could not be started: searching on the main thread");
    Position pos;
    EXPECT_TRUE(PlayLegal(pos, seen[1].substr(5)));
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitExit(), 0);
#endif
}
