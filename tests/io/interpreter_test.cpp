// The interpreter's effect on the settings, run in-process: the numeric commands with good and bad
// numbers, the search depth limits, the level command, the mode table and the memory limit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/bitboard.h"
#include "eval/pawnhashtable.h"
#include "game/game.h"
#include "io/inout.h"
#include "search/hashtable.h"
#include "search/searchpool.h"

namespace {

class InterpreterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitBitBoards();
        game_ = std::make_unique<Game>();
    }
    static void TearDownTestSuite() { game_.reset(); }
    void SetUp() override {
        inout.SetGame(game_.get());
        inout.timeLeft = inout.opponentTimeLeft = 60000;
        inout.levelTime = 60000;
        inout.levelIncrement = inout.levelMoves = 0;
        inout.maxDepth = 64;
        inout.engineSide = 1;
        inout.mode = 0;
        inout.ponder = 0;
        inout.post = 1;
        inout.engineRating = inout.opponentRating = -1;
    }
    void TearDown() override { inout.SetGame(nullptr); }
    static void Parse(const std::string& text) {
        char line[LineReader::MAX_LINE + 2];
        std::strncpy(line, text.c_str(), sizeof line - 1);
        line[sizeof line - 1] = 0;
        testing::internal::CaptureStdout();
        inout.ParseInput(line);
        output_ = testing::internal::GetCapturedStdout();
    }
    static std::unique_ptr<Game> game_;
    static std::string output_;
};

std::unique_ptr<Game> InterpreterTest::game_;
std::string InterpreterTest::output_;

}  // namespace

TEST_F(InterpreterTest, Clocks) {
    Parse("time 100\n");
    EXPECT_EQ(inout.timeLeft, 1000);
    // Unreadable numbers leave the clock as it was, however often they come.
    for (const char* bad : {"time x\n", "timeX 5\n", "time\n", "time -\n", "st\n", "st x\n", "stop\n"}) {
        for (int i = 0; i < 5; ++i) Parse(bad);
        EXPECT_EQ(inout.timeLeft, 1000) << bad;
    }
    Parse("st 10\n");
    EXPECT_EQ(inout.timeLeft, 10000);
    Parse("st5\n");
    EXPECT_EQ(inout.timeLeft, 5000);
    Parse("time 6000 junk\n");
    EXPECT_EQ(inout.timeLeft, 60000);
    // A negative clock counts as empty; a huge one is bounded instead of overflowing.
    Parse("time -500\n");
    EXPECT_EQ(inout.timeLeft, 0);
    Parse("time 99999999999999\n");
    EXPECT_EQ(inout.timeLeft, InOut::MAX_CLOCK_MS);
    Parse("st 4000000\n");
    EXPECT_EQ(inout.timeLeft, InOut::MAX_CLOCK_MS);
    // otim reads after its fifth character.
    Parse("otim 250\n");
    EXPECT_EQ(inout.opponentTimeLeft, 2500);
    Parse("otime 300\n");
    EXPECT_EQ(inout.opponentTimeLeft, 3000);
    Parse("otim x\n");
    EXPECT_EQ(inout.opponentTimeLeft, 3000);
    EXPECT_EQ(inout.timeLeft, InOut::MAX_CLOCK_MS);
}

// st takes seconds to the millisecond, as clients send them ("st 0.5").
TEST_F(InterpreterTest, FractionalMoveTime) {
    const struct {
        const char* line;
        int ms;
    } cases[] = {{"st 0.5\n", 500},   {"st 1.25\n", 1250}, {"st 0.001\n", 1},   {"st 2.0625\n", 2062},
                 {"st 3.\n", 3000},   {"st .75\n", 750},   {"st 10\n", 10000}, {"st -0.5\n", 0},
                 {"st 0.01\n", 10},   {"st 7.5x\n", 7500}};
    for (const auto& c : cases) {
        Parse(c.line);
        EXPECT_EQ(inout.timeLeft, c.ms) << c.line;
        EXPECT_EQ(inout.moveTime, c.ms) << c.line;
    }
}

// new ends the limits of the old game: the depth of sd and the node rate of nps.
TEST_F(InterpreterTest, NewClearsDepthAndNodeRate) {
    Parse("sd 2\nnps 5000\n");
    Parse("nps 5000\n");
    EXPECT_EQ(inout.maxDepth, 3);
    EXPECT_EQ(inout.nodeRate, 5000);
    Parse("nps -3\n");
    EXPECT_EQ(inout.nodeRate, 0);
    Parse("nps 7\n");
    Parse("nps x\n");
    EXPECT_EQ(inout.nodeRate, 7);
    Parse("new\n");
    EXPECT_EQ(inout.maxDepth, 64);
    EXPECT_EQ(inout.nodeRate, 0);
    EXPECT_TRUE(output_.empty()) << output_;
}

TEST_F(InterpreterTest, SearchDepth) {
    struct Case {
        const char* line;
        int maxDepth;
    };
    // The search runs iterations while the depth is below maxDepth; its deepest iteration is 63.
    const Case cases[] = {{"sd 5\n", 6},   {"sd 1\n", 2},    {"sd 0\n", 1},   {"sd -7\n", 1},   {"sd 62\n", 63},
                          {"sd 63\n", 64}, {"sd 64\n", 64},  {"sd 65\n", 64}, {"sd 100\n", 64}, {"sd 3x\n", 4},
                          {"sd foo\n", 4}, {"sd\n", 4},      {"sd 99999999999\n", 64}};
    for (const Case& c : cases) {
        Parse(c.line);
        EXPECT_EQ(inout.maxDepth, c.maxDepth) << c.line;
    }
}

TEST_F(InterpreterTest, Level) {
    Parse("level 40 0:30 2\n");
    EXPECT_EQ(inout.levelMoves, 40);
    EXPECT_EQ(inout.levelTime, 30000);
    EXPECT_EQ(inout.levelIncrement, 2000);
    Parse("level 0 5 0\n");
    EXPECT_EQ(inout.levelMoves, 0);
    EXPECT_EQ(inout.levelTime, 300000);
    EXPECT_EQ(inout.levelIncrement, 0);
    Parse("level 0 2 12\n");
    EXPECT_EQ(inout.levelTime, 120000);
    EXPECT_EQ(inout.levelIncrement, 12000);
    // An unreadable base time keeps the old one; an increment that is not there is not multiplied again.
    Parse("level 40 abc\n");
    EXPECT_EQ(inout.levelMoves, 40);
    EXPECT_EQ(inout.levelTime, 120000);
    EXPECT_EQ(inout.levelIncrement, 12000);
    Parse("level 40 abc 0\n");
    EXPECT_EQ(inout.levelIncrement, 0);
    // Fractional increments, as xboard sends them, to the millisecond.
    const struct { const char* line; int increment; } fractions[] = {
        {"level 0 0:04 0.2\n", 200}, {"level 0 1 1.5\n", 1500}, {"level 0 1 0.125\n", 125},
        {"level 0 1 2.0625\n", 2062}, {"level 0 1 3.\n", 3000}, {"level 0 1 -0.5\n", 0}};
    for (const auto& f : fractions) {
        Parse(f.line);
        EXPECT_EQ(inout.levelIncrement, f.increment) << f.line;
    }
    // Negative fields: no negative number of moves (that would divide by zero) and no negative increment.
    Parse("level -5 -3 -2\n");
    EXPECT_EQ(inout.levelMoves, 0);
    EXPECT_EQ(inout.levelTime, 0);
    EXPECT_EQ(inout.levelIncrement, 0);
    // A base-time word longer than its buffer is refused, and nothing after it is read.
    Parse("level 30 " + std::string(300, '9') + " 7\n");
    EXPECT_EQ(inout.levelMoves, 30);
    EXPECT_EQ(inout.levelTime, 0);
    EXPECT_EQ(inout.levelIncrement, 0);
    Parse("level 99999999999 99999999999:99999999999 99999999999\n");
    EXPECT_GE(inout.levelMoves, 0);
    EXPECT_EQ(inout.levelTime, InOut::MAX_CLOCK_MS);
    EXPECT_GE(inout.levelIncrement, 0);
    EXPECT_GT(game_->TimeStrategy(inout.timeLeft), 0);
    EXPECT_LT(game_->TimeStrategy(inout.timeLeft), inout.timeLeft);
    Parse("level x 5 0\n");
    EXPECT_EQ(inout.levelTime, InOut::MAX_CLOCK_MS);
    EXPECT_TRUE(output_.empty());
}

TEST_F(InterpreterTest, ModeTable) {
    struct Step {
        const char* line;
        int mode;
        int engineSide;
    };
    // Starting from mode 0 and engineSide 1 (the commands that start a search are in the threaded transcripts).
    // A set-up keeps the mode: in force mode the moves that follow it are recorded. "?" with no search on the
    // engine's move is ignored.
    const Step steps[] = {
        {"force\n", 2, 2}, {"black\n", 2, 1}, {"exit\n", 0, 1},  {"force\n", 2, 2},  {"?\n", 2, 2},
        {"exit\n", 0, 2},  {"white\n", 0, 0}, {"new\n", 0, 1},   {"forceX\n", 2, 2}, {"setboard 8/8/8/8/8/8/8/K6k w - -\n", 2, 2},
        {"new\n", 0, 1},   {"post\n", 0, 1},  {"nopost\n", 0, 1}, {"hard\n", 0, 1},   {"easy\n", 0, 1},
    };
    for (const Step& s : steps) {
        Parse(s.line);
        EXPECT_EQ(inout.mode, s.mode) << s.line;
        EXPECT_EQ(inout.engineSide, s.engineSide) << s.line;
    }
    Parse("hard\n");
    EXPECT_EQ(inout.ponder, 1);
    Parse("easy\n");
    EXPECT_EQ(inout.ponder, 0);
    Parse("nopost\n");
    EXPECT_EQ(inout.post, 0);
    Parse("post\n");
    EXPECT_EQ(inout.post, 1);
    Parse("rating 2000 2500\n");
    EXPECT_EQ(inout.engineRating, 2000);
    EXPECT_EQ(inout.opponentRating, 2500);
    Parse("new\n");
    EXPECT_EQ(inout.engineRating, -1);
    EXPECT_EQ(inout.opponentRating, -1);
    Parse("rating 1800\n");
    EXPECT_EQ(inout.engineRating, 1800);
    EXPECT_EQ(inout.opponentRating, -1);
}

// The engine's tables swapped for fresh ones of the current sizes for one test, and the sizes and the
// memory limit put back afterwards.
struct OwnTables {
    HashTable* const oldHash = hashTable;
    PawnHashTable* const oldPawn = pawnHashTable;
    const int oldSizes[4] = {inout.hashSize, inout.pawnHashSize, inout.configuredPawnHashSize, inout.memoryLimit};
    OwnTables() {
        hashTable = new HashTable(inout.hashSize, false);
        pawnHashTable = new PawnHashTable(inout.pawnHashSize);
    }
    ~OwnTables() {
        delete hashTable;
        delete pawnHashTable;
        hashTable = oldHash;
        pawnHashTable = oldPawn;
        inout.hashSize = oldSizes[0];
        inout.pawnHashSize = oldSizes[1];
        inout.configuredPawnHashSize = oldSizes[2];
        inout.memoryLimit = oldSizes[3];
    }
};

TEST_F(InterpreterTest, MemoryLimit) {
    // memory N gives the tables N megabytes: the pawn table its configured size where an eighth of N allows
    // it (and back again under a larger limit), the transposition table the rest.
    const OwnTables tables;
    inout.configuredPawnHashSize = 2;
    struct Step {
        const char* line;
        int hashMb, pawnMb;
    };
    const Step steps[] = {{"memory 40\n", 38, 2}, {"memory 9\n", 8, 1},   {"memory 2\n", 1, 1},
                          {"memory 0\n", 1, 1},   {"memory x\n", 1, 1},   {"memory 24\n", 22, 2},
                          {"memory 15\n", 14, 1}, {"memory 16\n", 14, 2}};
    for (const Step& s : steps) {
        Parse(s.line);
        EXPECT_EQ(inout.hashSize, s.hashMb) << s.line;
        EXPECT_EQ(inout.pawnHashSize, s.pawnMb) << s.line;
        EXPECT_EQ(hashTable->count, HashTable(s.hashMb, false).count) << s.line;
        EXPECT_EQ(pawnHashTable->count, static_cast<uint32_t>(s.pawnMb) * 65536u) << s.line;
    }
    // With four search threads there are four pawn tables of that size to fit as well.
    inout.threads = 4;
    const Step threaded[] = {{"memory 68\n", 60, 2}, {"memory 40\n", 36, 1}, {"memory 9\n", 5, 1}};
    for (const Step& s : threaded) {
        Parse(s.line);
        EXPECT_EQ(inout.hashSize, s.hashMb) << s.line;
        EXPECT_EQ(inout.pawnHashSize, s.pawnMb) << s.line;
    }
    inout.threads = 1;
}

using ThreadedInterpreterTest = InterpreterTest;

// xboard sends memory before cores: the tables follow a later change of the thread count.
TEST_F(ThreadedInterpreterTest, MemoryLimitFollowsTheThreadCount) {
    const OwnTables tables;
    inout.configuredPawnHashSize = 2;
    Parse("memory 68\n");
    EXPECT_EQ(inout.hashSize, 66);
    Parse("cores 4\n");
    EXPECT_EQ(inout.threads, 4);
    EXPECT_EQ(inout.hashSize, 60);
    EXPECT_EQ(hashTable->count, 60u * 65536u);
    Parse("cores 1\n");
    EXPECT_EQ(inout.hashSize, 66);
    EXPECT_EQ(searchPool.Threads(), 1);
}

TEST_F(InterpreterTest, Options) {
    // xboard's option command: the declared names set their settings; others are reported.
    const int oldMinOut = inout.minOut, oldLearning = inout.bookLearning;
    Parse("option Minimum Output Depth=2\n");
    EXPECT_EQ(inout.minOut, 2);
    Parse("option Minimum Output Depth = 7 \n");
    EXPECT_EQ(inout.minOut, 7);
    Parse("option Minimum Output Depth=x\n");
    EXPECT_EQ(inout.minOut, 7);
    Parse("option Book Learning=0\n");
    EXPECT_EQ(inout.bookLearning, 0);
    Parse("option Book Learning=1\n");
    EXPECT_EQ(inout.bookLearning, 1);
    Parse("option Book File=/nonexistent/book.bin\n");
    EXPECT_EQ(output_, "Can't open book file /nonexistent/book.bin\n");
    EXPECT_STREQ(inout.bookPath, "/nonexistent/book.bin");
    Parse("option Book File=\n");
    EXPECT_TRUE(output_.empty());
    EXPECT_STREQ(inout.bookPath, "");
    Parse("option Hash Size=64\n");
    EXPECT_EQ(output_, "Error (unknown option): Hash Size\n");
    // The names without blanks, as the features declare them; a value beyond the range is cut with a comment
    // line (xboard ignores lines that begin with '#'), one that is no number is refused with one.
    Parse("option Minimum_Output_Depth=9\n");
    EXPECT_EQ(inout.minOut, 9);
    EXPECT_TRUE(output_.empty());
    Parse("option Minimum_Output_Depth=99\n");
    EXPECT_EQ(inout.minOut, 64);
    EXPECT_EQ(output_, "# Minimum_Output_Depth 99 is out of range 0 to 64: 64 used\n");
    Parse("option Minimum Output Depth=-1\n");
    EXPECT_EQ(inout.minOut, 0);
    EXPECT_EQ(output_, "# Minimum_Output_Depth -1 is out of range 0 to 64: 0 used\n");
    Parse("option Minimum_Output_Depth=x\n");
    EXPECT_EQ(inout.minOut, 0);
    EXPECT_EQ(output_, "# Minimum_Output_Depth needs a number\n");
    Parse("option Book_Learning=0\n");
    EXPECT_EQ(inout.bookLearning, 0);
    Parse("option Book_Learning=1\n");
    EXPECT_EQ(inout.bookLearning, 1);
    Parse("option Book_File=/nonexistent/other.bin\n");
    EXPECT_EQ(output_, "Can't open book file /nonexistent/other.bin\n");
    Parse("option Book_File=\n");
    EXPECT_STREQ(inout.bookPath, "");
    Parse("option book_file=x\n");
    EXPECT_EQ(output_, "Error (unknown option): book_file\n");
    inout.minOut = oldMinOut;
    inout.bookLearning = oldLearning;
}
