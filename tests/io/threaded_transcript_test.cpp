// Transcripts that make the engine search: its moves after "new", "go" and the opponent's moves, the depth
// and time commands, pondering and its stop with the position unchanged, analysis restarting after a move,
// the engine's own move that repeats a position, positions without a move, and the profile command; a fixed
// time per move used to its end, and a short mate found in time trouble.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "io/search_transcript.h"

namespace {

class ThreadedTranscriptTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

}  // namespace

TEST_F(ThreadedTranscriptTest, EngineMoves) {
    Transcript t;
    // After new the engine plays Black: e2e4 is answered with a move.
    t.engine().Send("nopost\nsd 4\nnew\ne2e4\n");
    Position pos;
    ASSERT_TRUE(PlayLegal(pos, "e2e4"));
    std::string reply = ReadMove(t);
    EXPECT_TRUE(PlayLegal(pos, reply)) << reply;
    EXPECT_TRUE(t.Run("").empty());

    // white and go: the engine plays White; go plays the side to move whatever colour was set before.
    for (const char* colour : {"white\n", "black\n", "force\n", ""}) {
        t.engine().Send(std::string("new\n") + colour + "go\n");
        Position start;
        reply = ReadMove(t);
        EXPECT_TRUE(PlayLegal(start, reply)) << colour << reply;
    }
    // ... also in analysis, which go ends.
    t.engine().Send("new\nanalyze\ngo\n");
    std::vector<std::string> before;
    reply = ReadMove(t, &before);
    Position start;
    EXPECT_TRUE(PlayLegal(start, reply)) << reply;
    EXPECT_TRUE(t.Run("").empty());

    // After force, moves and go, the engine plays the side to move and keeps that colour.
    t.engine().Send("new\nforce\ne2e4\ne7e5\ngo\n");
    Position p2;
    ASSERT_TRUE(PlayLegal(p2, "e2e4"));
    ASSERT_TRUE(PlayLegal(p2, "e7e5"));
    reply = ReadMove(t);
    ASSERT_TRUE(PlayLegal(p2, reply)) << reply;
    // Answer with any legal black move; the engine answers again as White.
    Move list[MAX_MOVES];
    const int n = p2.AllMoves(list, p2.InCheck(p2.side));
    std::string black;
    for (int i = 0; i < n && black.empty(); ++i) {
        char text[8] = {};
        p2.MoveToStringLong(list[i], text);
        Position copy = p2;
        if (PlayLegal(copy, text)) black = text;
    }
    ASSERT_TRUE(PlayLegal(p2, black));
    t.engine().Send(black + "\n");
    reply = ReadMove(t);
    EXPECT_TRUE(PlayLegal(p2, reply)) << reply;
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, DepthLimits) {
    Transcript t("MINOUT 1\n");
    struct Case {
        const char* sd;
        int deepest;
    };
    // sd N limits the search to depth N; sd 0 runs no iteration and still plays a legal move.
    const Case cases[] = {{"sd 3\n", 3}, {"sd 1\n", 1}, {"sd 0\n", 0}, {"sd -4\n", 0}};
    for (const Case& c : cases) {
        t.engine().Send(std::string("post\nnew\nwhite\n") + c.sd + "go\n");
        std::vector<std::string> before;
        const std::string reply = ReadMove(t, &before);
        Position pos;
        EXPECT_TRUE(PlayLegal(pos, reply)) << c.sd << reply;
        int deepest = 0;
        for (const std::string& line : before) {
            const int d = ThinkingDepth(line);
            EXPECT_GE(d, 1) << "not a thinking line: " << line;
            if (d > deepest) deepest = d;
        }
        EXPECT_EQ(deepest, c.deepest) << c.sd;
        EXPECT_TRUE(t.Run("").empty());
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, ClockCommands) {
    Transcript t;
    // Each line set is followed by go with the engine on move; every one gives a legal move.
    const char* settings[] = {
        "st 1\n",
        "level 0 2 12\ntime 100\notim 100\n",
        "level 40 0:30 2\ntime 3000\notim 3000\n",
        "level -5 1 0\ntime -100\notim -100\n",
        "level 0 0 0\ntime 0\n",
        "time x\nst\nlevel 40 abc 0\nsd foo\n",
    };
    for (const char* s : settings) {
        t.engine().Send(std::string("nopost\nnew\nsd 5\n") + s + "white\ngo\n");
        Position pos;
        const std::string reply = ReadMove(t);
        EXPECT_TRUE(PlayLegal(pos, reply)) << s << reply;
        EXPECT_TRUE(t.Run("").empty()) << s;
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, FixedTimeIsUsed) {
    // st promises the time to the move: the search goes on to about its end, not two thirds of it (a
    // lower bound only, which a slow machine cannot break).
    Transcript t;
    t.engine().Send("nopost\nnew\nst 1\nwhite\n");
    t.Run("");
    const auto begin = std::chrono::steady_clock::now();
    t.engine().Send("go\n");
    Position pos;
    const std::string reply = ReadMove(t);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_TRUE(PlayLegal(pos, reply)) << reply;
    EXPECT_GE(ms, 950);
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, TimeTroubleFindsTheShortMate) {
    // Black mates in two with Qc7. With 400 ms left of a five-second game the mate is found; with 290 ms,
    // when the move's share cannot pay for its measured cost, the shallow iterations (a few thousand nodes
    // here) still complete, on a slow machine too, and find it again (the search stopped after depth 1,
    // which played a3a4).
    Transcript t;
    const char* const fen = "8/1q5p/7p/5k2/3K4/r7/4p3/4r3 b - - 3 59";
    for (const char* clock : {"level 0 0:05 0\npost\ntime 40\notim 50\n", "time 29\notim 50\n"}) {
        t.engine().Send(std::string(clock[0] == 'l' ? "new\n" : "") + "force\nsetboard " + fen + "\n" + clock + "go\n");
        const std::string move = ReadMove(t);
        EXPECT_EQ(move, "b7c7") << clock;
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, StrengthControlOption) {
    // The xboard options of the strength control, also from the configuration file: at the bottom level the
    // engine thinks two iterations deep; at the top level (or switched off) as deep as it is allowed.
    for (const char* ini : {"", "LIMIT_STRENGTH 1\nELO 1000\n"}) {
        Transcript t(ini);
        const bool fromFile = ini[0] != 0;
        t.engine().Send(std::string("new\npost\noption Minimum_Output_Depth=1\n") +
                        (fromFile ? "" : "option Limit_Strength=1\noption Elo=1000\n") +
                        "level 0 10 0\nwhite\ngo\n");
        std::vector<std::string> before;
        Position pos;
        EXPECT_TRUE(PlayLegal(pos, ReadMove(t, &before)));
        ASSERT_FALSE(before.empty()) << ini;
        for (const std::string& line : before)
            EXPECT_TRUE(line.rfind("   1 ", 0) == 0 || line.rfind("   2 ", 0) == 0) << ini << line;
        t.engine().Send("new\noption Elo=2000\nsd 5\nwhite\ngo\n");
        before.clear();
        ReadMove(t, &before);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before.back().rfind("   5 ", 0), 0u) << before.back();
        EXPECT_EQ(t.Quit(), 0);
    }
}

TEST_F(ThreadedTranscriptTest, NoLegalMove) {
    Transcript t;
    // Checkmated or stalemated on move: go answers with the game's result, so that a client does not wait
    // for a move, and plays nothing.
    const std::vector<std::string> whiteMated = {"0-1 { white checkmated }", "computer mates"};
    const std::vector<std::string> stalemate = {"1/2-1/2 { stalemate }", "game is a draw"};
    EXPECT_EQ(t.Run("setboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3\nwhite\ngo\n"), whiteMated);
    EXPECT_EQ(t.Run("go\n"), whiteMated);
    EXPECT_EQ(t.Run("setboard 7k/5Q2/8/8/8/8/8/K7 b - - 0 1\nblack\ngo\n"), stalemate);
    EXPECT_EQ(t.Run("sd 0\ngo\n"), stalemate);
    EXPECT_EQ(t.Run("setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\nforce\ngo\n"),
              (std::vector<std::string>{"1-0 { black checkmated }", "computer mates"}));
    // In force mode the moves up to the mate report it once; go then answers with it again.
    EXPECT_EQ(t.Run("new\nforce\nf2f3\ne7e5\ng2g4\nd8h4\ngo\n"),
              (std::vector<std::string>{"0-1 { white checkmated }", "computer mates", "0-1 { white checkmated }",
                                        "computer mates"}));
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, EngineRepeatsThePosition) {
    Transcript t;
    // White's king has one legal move in each position; the engine's own move makes the third repetition.
    const std::vector<std::string> out =
        t.Run("nopost\nsetboard 1r4k1/8/8/8/8/8/8/K1b5 b - - 0 1\nforce\ng8h8\na1a2\nh8g8\na2a1\ng8h8\na1a2\nh8g8\n");
    EXPECT_TRUE(out.empty());
    t.engine().Send("go\n");
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "move a2a1");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "1/2-1/2 { triple repeat }");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "game is a draw");
    EXPECT_TRUE(t.Run("").empty());
    // The engine's mate is printed as its move followed by the result.
    t.engine().Send("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\nwhite\ngo\n");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "move a1a8");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "1-0 { black checkmated }");
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "computer mates");
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, Resignation) {
    // The engine plays Black in a hopeless position at a fixed depth (so the game does not depend on the
    // clock); a second engine plays White. From the 21st half-move on, with the engine on move, the
    // resignation test prints its averages; the first test that finds its scores falling resigns for Black.
    // The engine resigns only for itself: White's engine never announces a resignation of Black.
    const char* setup = "nopost\nsd 2\nsetboard 4k3/8/8/8/8/PPPPPPPP/8/4K3 w - - 0 1\n";
    Transcript black, white;
    black.engine().Send(std::string(setup) + "black\n");
    white.engine().Send(std::string(setup) + "white\ngo\n");
    std::vector<std::string> lines;
    for (int ply = 0; ply < 21; ply += 2) {
        std::vector<std::string> before;
        const std::string whiteMove = ReadMove(white, &before);
        ASSERT_FALSE(whiteMove.empty()) << ply;
        for (const std::string& l : before) EXPECT_TRUE(StartsWith(l, "fs=")) << l;
        black.engine().Send(whiteMove + "\n");
        if (ply == 20) break;
        const std::string blackMove = ReadMove(black, &before);
        ASSERT_FALSE(blackMove.empty()) << ply;
        lines.insert(lines.end(), before.begin(), before.end());
        lines.push_back("move " + blackMove);
        white.engine().Send(blackMove + "\n");
    }
    std::string line;
    ASSERT_TRUE(black.engine().ReadLine(line, kMoveTimeoutMs));
    int fs = 0, ls = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "fs=%d ls=%d", &fs, &ls), 2) << line;
    EXPECT_LT(fs, -500);
    EXPECT_LT(ls, fs - 100);
    ASSERT_TRUE(black.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "1-0 { black resigns }");
    ASSERT_TRUE(black.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_EQ(line, "computer mates");
    ASSERT_EQ(lines.size(), 10u);
    for (const std::string& l : lines) EXPECT_TRUE(IsMoveLine(l)) << l;
    EXPECT_TRUE(white.Run("").empty());
    EXPECT_EQ(black.Quit(), 0);
    EXPECT_EQ(white.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, Pondering) {
    Transcript t;
    t.engine().Send("new\nhard\npost\nst 1\ne2e4\n");
    const std::string reply = ReadMove(t);
    ASSERT_FALSE(reply.empty());
    // The ponder search announces its predicted reply first.
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    ASSERT_TRUE(StartsWith(line, "Hint: ")) << line;
    // Clock lines do not disturb it; print stops it and shows the position without the predicted reply.
    t.engine().Send("time 1000\notim 1000\n");
    t.engine().Send("print\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return StartsWith(l, ">> bmaterial="); }, seen,
                                     kMoveTimeoutMs));
    ASSERT_GE(seen.size(), kDiagramLines);
    const std::vector<std::string> pondered(seen.end() - kDiagramLines, seen.end());
    EXPECT_EQ(pondered[13], ">> moves white");
    EXPECT_TRUE(t.Run("").empty());
    const std::vector<std::string> again = t.Run("print\n");
    EXPECT_EQ(again, pondered);
    // The same moves replayed in force mode by a second engine give the same diagram.
    Transcript replay;
    EXPECT_EQ(replay.Run("force\ne2e4\n" + reply + "\nprint\n"), pondered);
    EXPECT_EQ(replay.Quit(), 0);

    // xboard interrupts a pondering engine when the opponent moves; the engine goes on and answers.
    t.engine().Send("new\nd2d4\n");
    Position p3;
    ASSERT_TRUE(PlayLegal(p3, "d2d4"));
    const std::string first = ReadMove(t);
    ASSERT_TRUE(PlayLegal(p3, first)) << first;
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_TRUE(StartsWith(line, "Hint: ")) << line;
    t.engine().Signal(SIGINT);
    t.engine().Send("c2c4\n");
    ASSERT_TRUE(PlayLegal(p3, "c2c4"));
    EXPECT_TRUE(PlayLegal(p3, ReadMove(t)));

    // quit ends the ponder search and the program.
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    EXPECT_TRUE(StartsWith(line, "Hint: ")) << line;
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, AnalysisRestartsAfterAMove) {
    Transcript t;
    t.engine().Send("post\nanalyze\n");
    std::vector<std::string> seen;
    std::string first;
    ASSERT_TRUE(t.engine().ReadUntil([&](const std::string& l) { return ThinkingDepth(l, &first) >= 4; }, seen,
                                     kMoveTimeoutMs));
    ASSERT_GE(first.size(), 4u);
    EXPECT_TRUE(first[1] == '1' || first[1] == '2') << first;  // White's move from the initial position
    // After the opponent's move the analysis starts again for Black.
    t.engine().Send("e2e4\n");
    auto blackLine = [&](const std::string& l) {
        return ThinkingDepth(l, &first) >= 1 && first.size() >= 4 && (first[1] == '7' || first[1] == '8');
    };
    seen.clear();
    ASSERT_TRUE(t.engine().ReadUntil(blackLine, seen, kMoveTimeoutMs));
    for (const std::string& l : seen) EXPECT_FALSE(IsMoveLine(l)) << l;
    // An illegal move is refused and the analysis goes on.
    t.engine().Send("e2e5\n");
    seen.clear();
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return StartsWith(l, "Illegal move:e2e5"); }, seen,
                                     kMoveTimeoutMs));
    seen.clear();
    ASSERT_TRUE(t.engine().ReadUntil(blackLine, seen, kMoveTimeoutMs));
    // exit ends the analysis; the game holds e2e4.
    t.engine().Send("exit\n");
    t.engine().Sync();
    const std::vector<std::string> diagram = t.Run("print\n");
    ASSERT_EQ(diagram.size(), kDiagramLines);
    EXPECT_EQ(diagram[6], ". . . . P . . . ");
    EXPECT_EQ(diagram[13], ">> moves black");
    EXPECT_EQ(t.Quit(), 0);
}

TEST_F(ThreadedTranscriptTest, ProfileAndTestCommands) {
    Transcript t;
    std::vector<std::string> out = t.Run("nopost\nprofile 0\n", 300000);
    std::vector<std::string> positions;
    for (const std::string& l : out)
        if (StartsWith(l, "Position ")) positions.push_back(l);
    ASSERT_EQ(positions.size(), 64u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(positions[i], "Position " + std::to_string(i));
    // The last benchmark position stays behind as the game.
    out = t.Run("print\n");
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[2], ". . k r . . . r ");
    // profile leaves analysis mode on: a move is not answered but analysed (in the last benchmark position).
    out = t.Run("h5h6\n");
    for (const std::string& l : out) EXPECT_FALSE(IsMoveLine(l)) << l;
    EXPECT_TRUE(t.Run("exit\n").empty());

    out = t.Run("testeval\n");
    ASSERT_EQ(out.size(), 28u);
    for (int i = 0; i < 28; ++i) {
        int number = 0, value = 0;
        EXPECT_EQ(std::sscanf(out[i].c_str(), "eval(%d)=%d", &number, &value), 2) << out[i];
        EXPECT_EQ(number, i + 1);
    }
    out = t.Run("new\neval\nqeval\nbook\n");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(StartsWith(out[0], "eval="));
    EXPECT_TRUE(StartsWith(out[1], "qeval="));
    out = t.Run("ord\n");
    EXPECT_EQ(out.size(), 20u);
    for (const std::string& l : out) {
        char move[8];
        int score;
        EXPECT_EQ(std::sscanf(l.c_str(), "%7s (%d)", move, &score), 2) << l;
    }
    EXPECT_EQ(t.Quit(), 0);
}
