// A transcript along a mating line: xboard's analysis of the position after the mating move prints its line,
// although its answer comes from the table the analysis before it left (UCI: uci_mate_lines_threaded_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "io/search_transcript.h"

namespace {

const std::string kFen = "r2Bk2r/ppp2ppp/3p4/2bNp3/2Pnn1b1/3P4/PP2NPPP/R2QKB1R b KQkq - 1 1";

class ThreadedMateLinesTest : public ::testing::Test {
protected:
    void SetUp() override { InitBitBoards(); }
};

}  // namespace

TEST_F(ThreadedMateLinesTest, AnalysisAfterTheMatingMoveShowsItsLine) {
    Transcript t;
    t.engine().Send("force\nsetboard " + kFen + "\npost\nanalyze\n");
    std::vector<std::string> seen;
    std::string first;
    int score = 0;
    ASSERT_TRUE(t.engine().ReadUntil(
        [&](const std::string& l) { return ThinkingDepth(l, &first, &score) >= 1 && score == 100002; }, seen,
        kMoveTimeoutMs));
    EXPECT_EQ(first, "d4f3");
    // The analysis goes on after the mate: it is ended (and its last lines read) before the move is made and
    // the new position analysed.
    t.engine().Send("exit\nforce\nping 1\n");
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return l == "pong 1"; }, seen, kMoveTimeoutMs));
    // White to move, mated in one: the line starts with the only reply.
    t.engine().Send("d4f3\nanalyze\n");
    seen.clear();
    ASSERT_TRUE(t.engine().ReadUntil([&](const std::string& l) { return ThinkingDepth(l, &first, &score) >= 1; }, seen,
                                     kMoveTimeoutMs));
    EXPECT_EQ(first, "g2f3") << seen.back();
    EXPECT_EQ(score, -100001) << seen.back();
    EXPECT_EQ(seen.back().substr(seen.back().size() - 1), "#") << seen.back();
    t.engine().Send("exit\n");
    EXPECT_EQ(t.Quit(), 0);
}
