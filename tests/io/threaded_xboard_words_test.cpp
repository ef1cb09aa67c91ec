// Transcripts of the xboard words around play: "?" when the engine is not thinking, play after a refused
// set-up, new and the depth limit, hint, bk, draw offers, the node rate of nps and egtpath.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "io/search_transcript.h"

namespace {

class ThreadedXboardWordsTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

bool AnyMove(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (IsMoveLine(l)) return true;
    return false;
}

// The position after the moves, each of which must be legal.
Position After(const std::vector<std::string>& moves, const char* fen = nullptr) {
    Position pos;
    if (fen) pos.SetPosition(fen);
    for (const std::string& m : moves) EXPECT_TRUE(PlayLegal(pos, m)) << m;
    return pos;
}

bool LegalIn(const Position& pos, const std::string& text) {
    Position copy = pos;
    return PlayLegal(copy, text);
}

// The next line that is not a thinking line (a ponder search prints those meanwhile).
bool NextReply(Transcript& t, std::string& line) {
    while (t.engine().ReadLine(line, kMoveTimeoutMs))
        if (ThinkingDepth(line) < 1) return true;
    return false;
}

}  // namespace

// "?" moves only a search on the engine's own move: idle, in force mode or during analysis it changes
// nothing (the mode stays, the analysis goes on).
TEST_F(ThreadedXboardWordsTest, MoveNowWhenNotThinking) {
    Transcript t;
    std::vector<std::string> before;
    // Force mode stays: the move is recorded, not answered.
    t.engine().Send("new\nforce\n?\ne2e4\nping 1\n");
    ASSERT_TRUE(t.engine().ReadUntilLine("pong 1", before, kMoveTimeoutMs));
    EXPECT_TRUE(before.empty()) << before.front();
    // Analysis stays: the move after "?" starts a new analysis instead of the engine's answer.
    before.clear();
    t.engine().Send("new\npost\nanalyze\n?\ne2e4\nping 2\n");
    ASSERT_TRUE(t.engine().ReadUntilLine("pong 2", before, kMoveTimeoutMs));
    EXPECT_FALSE(AnyMove(before));
    // It analyses Black's answers to e2e4 (lines of the first analysis, for White, may come first).
    const Position pos = After({"e2e4"});
    auto forBlack = [&pos](const std::string& l) {
        std::string first;
        return ThinkingDepth(l, &first) >= 1 && LegalIn(pos, first);
    };
    bool seenBlack = false;
    for (const std::string& l : before) seenBlack = seenBlack || forBlack(l);
    std::vector<std::string> seen;
    if (!seenBlack) {
        ASSERT_TRUE(t.engine().ReadUntil(forBlack, seen, kMoveTimeoutMs));
    }
    EXPECT_FALSE(AnyMove(seen));
    before.clear();
    t.engine().Send("exit\nping 3\n");
    ASSERT_TRUE(t.engine().ReadUntilLine("pong 3", before, kMoveTimeoutMs));
    EXPECT_FALSE(AnyMove(before));
    EXPECT_EQ(t.Quit(), 0);
}

// After a refused set-up the engine plays nothing (go and moves are refused) until a good position comes.
TEST_F(ThreadedXboardWordsTest, NothingPlayedAfterARefusedSetup) {
    Transcript t;
    EXPECT_EQ(t.Run("nopost\nsetboard 7k/8/8/8/8/8/QQQQQQQ1/K7 w\ngo\n"),
              (std::vector<std::string>{"tellusererror Illegal position", "Error (no position set): go"}));
    EXPECT_EQ(t.Run("e2e4\ngo\n"),
              (std::vector<std::string>{"Illegal move (no position set): e2e4", "Error (no position set): go"}));
    // Neither analysis nor "?" brings play back.
    EXPECT_TRUE(t.Run("analyze\nexit\n?\n").empty());
    EXPECT_EQ(t.Run("go\n"), (std::vector<std::string>{"Error (no position set): go"}));
    // A board without pieces (how GUIs park an engine) is refused without a message, with the same effect.
    EXPECT_EQ(t.Run("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\ngo\n"),
              (std::vector<std::string>{"Error (no position set): go"}));
    // A good set-up, or new, brings play back.
    t.engine().Send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\nsd 3\ngo\n");
    EXPECT_TRUE(LegalIn(After({}, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), ReadMove(t)));
    EXPECT_EQ(t.Run("setboard junk\n"), (std::vector<std::string>{"tellusererror Illegal position"}));
    t.engine().Send("new\nsd 3\ne2e4\n");
    EXPECT_TRUE(LegalIn(After({"e2e4"}), ReadMove(t)));
    EXPECT_EQ(t.Quit(), 0);
}

// new removes the depth limit of sd: the search after it goes deeper than the old limit.
TEST_F(ThreadedXboardWordsTest, NewRemovesTheDepthLimit) {
    Transcript t;
    t.engine().Send("sd 2\nnew\npost\nlevel 0 1 0\ngo\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return IsMoveLine(l) || ThinkingDepth(l) >= 4; }, seen,
                                     kMoveTimeoutMs));
    EXPECT_GE(ThinkingDepth(seen.back()), 4) << seen.back();
    t.engine().Send("?\n");
    EXPECT_TRUE(LegalIn(After({}), ReadMove(t)));
    EXPECT_EQ(t.Quit(), 0);
}

// hint: the reply the engine ponders on while it ponders; otherwise a suggestion of a shallow search;
// nothing without a legal move or a good position.
TEST_F(ThreadedXboardWordsTest, Hint) {
    Transcript t;
    std::vector<std::string> out = t.Run("new\nforce\nhint\n");
    ASSERT_EQ(out.size(), 1u);
    ASSERT_TRUE(StartsWith(out[0], "Hint: ")) << out[0];
    EXPECT_TRUE(LegalIn(After({}), out[0].substr(6)));
    // The suggestion does not play its move.
    EXPECT_EQ(t.Run("print\n")[9], "R N B Q K B N R ");
    EXPECT_TRUE(t.Run("setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\nhint\n").empty());
    EXPECT_EQ(t.Run("setboard 7k/8/8/8/8/8/QQQQQQQ1/K7 w\nhint\n"),
              (std::vector<std::string>{"tellusererror Illegal position"}));
    // Pondering: the hint is the predicted reply that the ponder search announced, and it keeps pondering.
    t.engine().Send("new\nhard\npost\nsd 6\ne2e4\n");
    const std::string reply = ReadMove(t);
    ASSERT_TRUE(LegalIn(After({"e2e4"}), reply));
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, kMoveTimeoutMs));
    ASSERT_TRUE(StartsWith(line, "Hint: ")) << line;
    EXPECT_TRUE(LegalIn(After({"e2e4", reply}), line.substr(6))) << line;
    t.engine().Send("hint\n");
    std::string again;
    ASSERT_TRUE(NextReply(t, again));
    EXPECT_EQ(again, line);
    EXPECT_EQ(t.Quit(), 0);
}

// bk: the book's moves and shares as "book" lists them, each line starting with a blank, and an empty line
// at the end; a pondering goes on after the listing.
TEST_F(ThreadedXboardWordsTest, BookListing) {
    Transcript t;
    EXPECT_EQ(t.Run("bk\n"), (std::vector<std::string>{" No book moves", ""}));
    std::ofstream(t.dir() + "/one.pgn") << "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n[Event \"y\"]\n1. d4 d5 1-0\n";
    t.Run("mkbook one.pgn book.bin 10\noption Book File=" + t.dir() + "/book.bin\n");
    const std::vector<std::string> book = t.Run("new\nbook\n");
    ASSERT_EQ(book.size(), 1u);
    std::vector<std::string> bk = t.Run("bk\n");
    ASSERT_EQ(bk.size(), 2u);
    EXPECT_EQ(bk[0], book[0]);
    EXPECT_EQ(bk[0][0], ' ');
    EXPECT_NE(bk[0].find("e2e4"), std::string::npos) << bk[0];
    EXPECT_NE(bk[0].find("d2d4"), std::string::npos) << bk[0];
    EXPECT_EQ(bk[1], "");
    // Out of the book while the engine ponders.
    t.engine().Send("new\nhard\npost\ng2g4\n");
    const std::string reply = ReadMove(t);
    ASSERT_TRUE(LegalIn(After({"g2g4"}), reply));
    std::string hint;
    ASSERT_TRUE(t.engine().ReadLine(hint, kMoveTimeoutMs));
    ASSERT_TRUE(StartsWith(hint, "Hint: ")) << hint;
    t.engine().Send("bk\n");
    std::string line;
    ASSERT_TRUE(NextReply(t, line));
    EXPECT_EQ(line, " No book moves");
    ASSERT_TRUE(NextReply(t, line));
    EXPECT_EQ(line, "");
    // The ponder search starts again.
    ASSERT_TRUE(NextReply(t, line));
    ASSERT_TRUE(StartsWith(line, "Hint: ")) << line;
    EXPECT_TRUE(LegalIn(After({"g2g4", reply}), line.substr(6))) << line;
    EXPECT_EQ(t.Quit(), 0);
}

// draw: accepted ("offer draw") when the engine's own last search puts it clearly behind; declined in
// silence when it stands well, in force mode and before it searched in the game.
TEST_F(ThreadedXboardWordsTest, DrawOffers) {
    Transcript t;
    EXPECT_TRUE(t.Run("draw\n").empty());
    // Black, a queen down.
    t.engine().Send("nopost\nsetboard 4k3/8/8/8/8/8/1Q6/1K6 b - - 0 1\nsd 4\ngo\n");
    ASSERT_FALSE(ReadMove(t).empty());
    EXPECT_EQ(t.Run("draw\n"), (std::vector<std::string>{"offer draw"}));
    EXPECT_TRUE(t.Run("force\ndraw\n").empty());
    EXPECT_TRUE(t.Run("new\ndraw\n").empty());
    // White, a queen up.
    t.engine().Send("setboard 4k3/8/8/8/8/8/1Q6/1K6 w - - 0 1\nsd 4\ngo\n");
    ASSERT_FALSE(ReadMove(t).empty());
    EXPECT_TRUE(t.Run("draw\n").empty());
    EXPECT_EQ(t.Quit(), 0);
}

// nps: the move's time is counted in nodes (st seconds x rate); the wall clock does not end the search.
TEST_F(ThreadedXboardWordsTest, NodeRateLimitsTheSearch) {
    Transcript t;
    t.engine().Send(
        "new\nforce\nsetboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\npost\n"
        "option Minimum Output Depth=1\nnps 1\nst 20000\ngo\n");
    std::vector<std::string> before;
    const std::string move = ReadMove(t, &before);
    ASSERT_FALSE(move.empty());
    int lines = 0;
    for (const std::string& l : before) {
        int depth, score, time;
        long long nodes;
        if (std::sscanf(l.c_str(), "%d %d %d %lld", &depth, &score, &time, &nodes) != 4) continue;
        ++lines;
        EXPECT_LE(nodes, 20000) << l;
    }
    EXPECT_GT(lines, 0);
    EXPECT_EQ(t.Quit(), 0);
}

// egtpath gaviota PATH reads the tables there (once: the same path again changes nothing); other kinds
// are not for this engine.
TEST_F(ThreadedXboardWordsTest, EgtPath) {
    const std::string tables = "/usr/share/gaviotatb/gtb4";
    struct stat st;
    if (stat((tables + "/kqk.gtb.cp4").c_str(), &st) != 0) GTEST_SKIP() << "no Gaviota tables";
    Transcript t;
    EXPECT_TRUE(t.Run("egtpath nalimov " + tables + "\n").empty());
    const std::vector<std::string> loaded = t.Run("egtpath gaviota " + tables + "\n");
    ASSERT_FALSE(loaded.empty());
    EXPECT_TRUE(StartsWith(loaded[0], "Egtbs initializated(")) << loaded[0];
    EXPECT_TRUE(t.Run("egtpath gaviota " + tables + "\n").empty());
    t.engine().Send("setboard 8/8/8/8/8/3k4/8/K1Q5 w - - 0 1\npost\nsd 3\ngo\n");
    std::vector<std::string> before;
    ASSERT_FALSE(ReadMove(t, &before).empty());
    bool probed = false;
    for (const std::string& l : before) probed = probed || l.find(" EGTB") != std::string::npos;
    EXPECT_TRUE(probed);
    EXPECT_EQ(t.Quit(), 0);
}
