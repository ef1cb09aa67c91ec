// Transcripts of games played in force mode: the result lines of checkmate, repetition, the fifty-move
// rule and stalemate, take-backs, and a game that outlasts the game record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/quietwalk.h"
#include "io/transcript.h"

namespace {

const std::vector<std::string> kNoOutput;
const std::vector<std::string> kRepetition = {"1/2-1/2 { triple repeat }", "game is a draw"};
const std::vector<std::string> kFifty = {"1/2-1/2 { 50 moves rule }", "game is a draw"};

std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

std::string Lines(const std::vector<std::string>& moves, size_t from, size_t to) {
    std::string r;
    for (size_t i = from; i < to && i < moves.size(); ++i) r += moves[i] + "\n";
    return r;
}

}  // namespace

TEST(ForceGameTest, FoolsMate) {
    Transcript t;
    EXPECT_EQ(t.Run("force\nf2f3\ne7e5\ng2g4\n"), kNoOutput);
    EXPECT_EQ(t.Run("d8h4\n"), (std::vector<std::string>{"0-1 { white checkmated }", "computer mates"}));
    // The position stays; a move of the mated side is refused.
    const std::vector<std::string> out = t.Run("a2a3\n");
    ASSERT_EQ(out.size(), kDiagramLines + 2);
    EXPECT_EQ(out[kDiagramLines], "Illegal move:a2a3");
    EXPECT_EQ(t.Run("new\nforce\ne2e4\nf7f6\nd2d4\ng7g5\n"), kNoOutput);
    EXPECT_EQ(t.Run("d1h5\n"), (std::vector<std::string>{"1-0 { black checkmated }", "computer mates"}));
    EXPECT_EQ(t.Quit(), 0);
}

TEST(ForceGameTest, KnightShuffleRepetition) {
    Transcript t;
    // The initial position's own entry is its first occurrence: the eighth half-move is the third.
    EXPECT_EQ(t.Run("force\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\n"), kNoOutput);
    EXPECT_EQ(t.Run("f6g8\n"), kRepetition);
    // Each of the other three positions reaches its third occurrence once; fourth ones are not reported.
    EXPECT_EQ(t.Run("g1f3\n"), kRepetition);
    EXPECT_EQ(t.Run("g8f6\n"), kRepetition);
    EXPECT_EQ(t.Run("f3g1\n"), kRepetition);
    EXPECT_EQ(t.Run("f6g8\ng1f3\ng8f6\nf3g1\nf6g8\n"), kNoOutput);
    // Positions before a pawn move never count.
    EXPECT_EQ(t.Run("new\nforce\ng1f3\ng8f6\nf3g1\nf6g8\ne2e4\ne7e5\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\n"),
              kNoOutput);
    EXPECT_EQ(t.Run("f6g8\n"), kRepetition);
    EXPECT_EQ(t.Quit(), 0);
}

TEST(ForceGameTest, FiftyMoveRule) {
    const char* fen = "7r/8/3k4/8/8/3K4/8/R7 w - - 0 1";
    const std::vector<std::string> walk = QuietWalk(fen, 120);
    ASSERT_EQ(walk.size(), 120u);
    Transcript t;
    // The half-move clock of the FEN counts: the tenth quiet move after a clock of 90 is the hundredth.
    EXPECT_EQ(t.Run("setboard 7r/8/3k4/8/8/3K4/8/R7 w - - 90 1\nforce\n" + Lines(walk, 0, 9)), kNoOutput);
    EXPECT_EQ(t.Run(Lines(walk, 9, 10)), kFifty);
    EXPECT_EQ(t.Run(std::string("setboard ") + fen + "\nforce\n" + Lines(walk, 0, 99)), kNoOutput);
    EXPECT_EQ(t.Run(Lines(walk, 99, 100)), kFifty);
    // The game goes on and the draw is not reported again.
    EXPECT_EQ(t.Run(Lines(walk, 100, 120)), kNoOutput);
    // A capture resets the counter.
    EXPECT_EQ(t.Run(std::string("setboard 7r/8/3k4/8/8/3K4/8/R6r w - - 0 1\nforce\n") + "a1h1\n"), kNoOutput);
    EXPECT_EQ(t.Quit(), 0);
}

TEST(ForceGameTest, Stalemate) {
    Transcript t;
    EXPECT_EQ(t.Run("setboard 7k/8/6Q1/8/8/8/8/K7 w - - 0 1\nforce\n"), kNoOutput);
    EXPECT_EQ(t.Run("g6f7\n"), (std::vector<std::string>{"1/2-1/2 { stalemate }", "game is a draw"}));
    EXPECT_EQ(t.Quit(), 0);
}

TEST(ForceGameTest, TakeBacks) {
    Transcript t;
    const std::vector<std::string> start = t.Run("print\n");
    ASSERT_EQ(start.size(), kDiagramLines);
    // undo at the start of a game does nothing.
    EXPECT_EQ(t.Run("undo\nprint\n"), start);
    EXPECT_EQ(t.Run("force\ne2e4\n"), kNoOutput);
    const std::vector<std::string> afterE4 = t.Run("print\n");
    EXPECT_EQ(t.Run("c7c5\ng1f3\nundo\nundo\nprint\n"), afterE4);
    EXPECT_EQ(t.Run("undo\nprint\n"), start);
    // Castling, en passant and promotion are taken back exactly.
    EXPECT_EQ(t.Run("setboard r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1\nforce\n"), kNoOutput);
    const std::vector<std::string> before = t.Run("print\n");
    EXPECT_EQ(t.Run("e5d6\ne8g8\ne1c1\nf8d8\nb7a8q\n"), kNoOutput);
    EXPECT_NE(t.Run("print\n"), before);
    EXPECT_EQ(t.Run("undo\nundo\nundo\nundo\nundo\nprint\n"), before);
    // A repetition taken back and played again is reported again.
    EXPECT_EQ(t.Run("new\nforce\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\n"), kNoOutput);
    EXPECT_EQ(t.Run("f6g8\n"), kRepetition);
    EXPECT_EQ(t.Run("undo\n"), kNoOutput);
    EXPECT_EQ(t.Run("f6g8\n"), kRepetition);
    EXPECT_EQ(t.Quit(), 0);
}

TEST(ForceGameTest, GameLongerThanTheRecord) {
    Transcript t;
    // 1024 half-moves of knight shuffles fill the record. Far past the fifty-move rule the repetition list
    // keeps to its bounds and reports no repetition again.
    std::vector<std::string> out = t.Run("force\n" + Repeat("g1f3\ng8f6\nf3g1\nf6g8\n", 256));
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), kRepetition.begin(), kRepetition.end());
    expected.insert(expected.end(), kFifty.begin(), kFifty.end());
    EXPECT_EQ(out, expected);
    const std::vector<std::string> full = t.Run("print\n");
    ASSERT_EQ(full.size(), kDiagramLines);
    // The next move is refused in one line and nothing changes; the engine has no room to move either.
    EXPECT_EQ(t.Run("g1f3\n"), (std::vector<std::string>{"tellusererror Game record full"}));
    EXPECT_EQ(t.Run("print\n"), full);
    EXPECT_EQ(t.Run("go\n"), (std::vector<std::string>{"tellusererror Game record full"}));
    EXPECT_EQ(t.Run("force\nprint\n"), full);
    // After a take-back there is room for one move again.
    EXPECT_EQ(t.Run("undo\nf6g8\n"), kNoOutput);
    EXPECT_EQ(t.Run("g1f3\n"), (std::vector<std::string>{"tellusererror Game record full"}));
    EXPECT_EQ(t.Quit(), 0);
}

// A take-back across an irreversible move restores the game's history: the repetition list and the
// fifty-move counter are as they were before the move.
TEST(ForceGameTest, TakeBackAcrossIrreversibleMove) {
    Transcript t;
    EXPECT_EQ(t.Run("new\nforce\ng1f3\ng8f6\nf3g1\nf6g8\ne2e4\nundo\ng1f3\ng8f6\nf3g1\n"), kNoOutput);
    EXPECT_EQ(t.Run("f6g8\n"), kRepetition);
    // A capture taken back: the counter goes on from 98, not from the capture's 0.
    EXPECT_EQ(t.Run("setboard k7/8/8/8/8/8/4R2p/3K4 w - - 98 1\nforce\ne2h2\nundo\ne2e3\n"), kNoOutput);
    EXPECT_EQ(t.Run("a8b8\n"), kFifty);
}

// A set-up position brings its half-move clock into the fifty-move counter, and castling rights that no
// king and rook support are dropped instead of refusing the position.
TEST(ForceGameTest, SetupClockAndCastlingRights) {
    Transcript t;
    EXPECT_EQ(t.Run("setboard 8/8/8/3k4/8/8/4R3/3K4 w - - 99 1\nforce\n"), kNoOutput);
    EXPECT_EQ(t.Run("e2e3\n"), kFifty);
    EXPECT_EQ(t.Run("setboard 8/8/8/3k4/8/8/4R3/3K4 w - - 98 1\nforce\ne2e3\n"), kNoOutput);
    EXPECT_EQ(t.Run("d5d4\n"), kFifty);
    EXPECT_EQ(t.Run("setboard 4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1\nforce\n"), kNoOutput);
    const std::vector<std::string> board = t.Run("print\n");
    ASSERT_EQ(board.size(), kDiagramLines);
    EXPECT_EQ(board[12], ">> e.p.=0 castle=0 0 0 0");
    // The rights that the pieces do support stay: white castles king side.
    EXPECT_EQ(t.Run("setboard r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1\nforce\ne1g1\n"), kNoOutput);
    EXPECT_EQ(t.Run("print\n")[12], ">> e.p.=0 castle=0 0 0 8");
    EXPECT_EQ(t.Quit(), 0);
}
