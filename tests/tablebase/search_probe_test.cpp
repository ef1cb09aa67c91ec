// The tablebases in the search: the thinking line ends " EGTB" with the tablebase score, the root takes
// the best tablebase value of its moves, the probe filter (near the root or after a capture), and games
// from won 3-man positions against the library's best defence mate in exactly the tablebase distance.
#include <sstream>
#include <string>
#include <vector>

#include "common/chess_util.h"
#include "search/search_fixture.h"
#include "tb_fixture.h"

namespace {

class TbSearchTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        if (tbtest::PackageInstalled() && egtbProbe == nullptr) egtbProbe = tbtest::MakeProbe(tbtest::PackageDir(4), 8);
        ASSERT_TRUE(tbtest::PackageInstalled()) << "the Gaviota tables of package gaviotatb are missing under "
                                                << tbtest::PackageDir(4) << ": run scripts/setup.sh";
        ASSERT_NE(egtbProbe, nullptr);
    }

    // The best tablebase value over the legal moves, from the side to move's view: a child's mate is one ply
    // further from the root than from the child.
    int BestChildValue() {
        int best = -INFINITE_SCORE;
        for (Move m : testutil::LegalMoves(pos)) {
            MoveStruct r;
            r.move = m;
            pos.MakeMove(r);
            int score = 0;
            EXPECT_TRUE(egtbProbe->DoEGTBProbe(pos, score));
            pos.UndoMove(r);
            const int fromRoot = score > MATE_BOUND ? score - 1 : score < -MATE_BOUND ? score + 1 : score;
            best = std::max(best, -fromRoot);
        }
        return best;
    }
};

TEST_F(TbSearchTest, ThinkingLineEndsWithEgtbAndTheTablebaseScore) {
    const char* fens[] = {"8/8/8/4k3/8/8/8/3QK3 w - -", "3qk3/8/8/8/4K3/8/8/8 b - -", "8/8/3k4/8/8/8/8/R3K3 w - -",
                          "8/8/8/8/8/2k5/4P3/4K3 b - -"};
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        hashTable->ResetHash();
        Setup(fen);
        inout.post = 1;
        testing::internal::CaptureStdout();
        Think(6);
        const std::string out = testing::internal::GetCapturedStdout();
        std::istringstream in(out);
        std::string line, last;
        while (std::getline(in, line)) last = line;
        ASSERT_FALSE(last.empty()) << out;
        EXPECT_EQ(last.substr(last.size() - 5), " EGTB") << last;
        const int expected = BestChildValue();
        EXPECT_EQ(tree->bestScore, expected);
        // The printed score is the side to move's, in the protocol's mate form.
        std::istringstream fields(last);
        int depth = 0, printed = 0;
        fields >> depth >> printed;
        EXPECT_EQ(printed, ProtocolScore(expected)) << last;
    }
}

// A 4-man position is not in the tables, but the capture into a 3-man ending is probed.
TEST_F(TbSearchTest, CaptureIntoATableIsProbed) {
    Setup("3r3k/8/8/8/8/8/8/2KR4 w - -");
    inout.post = 1;
    testing::internal::CaptureStdout();
    Think(3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GT(tree->bestScore, MATE_BOUND);
    EXPECT_EQ(Text(tree->bestMove), "d1d8");
    EXPECT_NE(out.find("d1d8  EGTB\n"), std::string::npos) << out;
}

struct Start {
    const char* fen;
};

// Won positions of every 3-man table with pieces, either colour winning, short and long distances.
const Start kStarts[] = {
    {"8/8/8/4k3/8/8/8/3QK3 w - -"},  {"3qk3/8/8/8/4K3/8/8/8 b - -"},  {"8/8/3k4/8/8/8/8/R3K3 w - -"},
    {"k7/8/8/8/8/8/8/6KR w - -"},    {"7K/8/8/3k4/8/8/8/r7 b - -"},   {"8/8/8/8/8/2k5/4P3/4K3 w - -"},
    {"4k3/8/8/8/8/8/4P3/4K3 w - -"}, {"4k3/4p3/8/8/8/8/8/4K3 b - -"}, {"8/8/8/8/8/8/k5P1/6K1 w - -"},
    {"7k/8/5K2/8/8/8/8/6Q1 w - -"},
};

TEST_F(TbSearchTest, WonEndingsMateInTheTablebaseDistance) {
    for (const Start& s : kStarts) {
        SCOPED_TRACE(s.fen);
        hashTable->ResetHash();
        Setup(s.fen);
        int expected = 0;
        ASSERT_TRUE(tbtest::LibraryScore(pos, expected));
        ASSERT_GT(expected, MATE_BOUND) << "the side to move must win";
        const int winner = pos.side;
        const int plies = MATE_SCORE - expected;  // mate in n moves (99999 - (2n - 1)): 2n - 1 plies
        int played = 0, fifty = 0;
        while (!testutil::LegalMoves(pos).empty() && played < 300) {
            Move m;
            if (pos.side == winner) {
                Think(4, fifty, played);
                m = tree->bestMove;
            } else {
                // The library's best defence: the reply after which the winner's mate is longest.
                int worst = INFINITE_SCORE;
                m = NOMOVE;
                for (Move r : testutil::LegalMoves(pos)) {
                    MoveStruct rec;
                    rec.move = r;
                    pos.MakeMove(rec);
                    int score = 0;
                    if (!egtbProbe->DoEGTBProbe(pos, score)) score = MATE_SCORE;  // checkmate or bare kings
                    pos.UndoMove(rec);
                    if (score < worst) worst = score, m = r;
                }
            }
            ASSERT_FALSE(IsNoMove(m));
            const std::string text = Text(m);
            Play(text.c_str());
            fifty = (pos.wpmaterial + pos.bpmaterial) ? 0 : fifty + 1;
            ++played;
            if (pos.side != winner && !testutil::LegalMoves(pos).empty()) {
                int score = 0;
                ASSERT_TRUE(egtbProbe->DoEGTBProbe(pos, score)) << "after " << text;
                ASSERT_LT(score, -MATE_BOUND) << "the win slipped after " << text;
            }
        }
        EXPECT_TRUE(pos.InCheck(pos.side) && testutil::LegalMoves(pos).empty()) << "no mate";
        EXPECT_EQ(played, plies) << "mate in " << played << " plies, the tablebases say " << plies;
    }
}

// Mate distances shown from the tables are the tables' own: the root score of a won or lost 3-man position
// is its tablebase distance, from the probes of its children one ply away (the reproducers: KQK mate in 4,
// and b1g1 in the other, a mate in 2 once shown as mate in 1).
TEST_F(TbSearchTest, RootScoresGiveTheTablebaseDistance) {
    struct Shown {
        const char* fen;
        const char* move;  // the root restricted to this move, or null
        int shown;         // the protocol's mate form
    };
    const Shown reproducers[] = {{"4K3/k7/8/8/2Q5/8/8/8 w - - 0 1", nullptr, 100004},
                                 {"7k/8/5K2/8/8/8/8/1Q6 w - - 0 1", "b1g1", 100002},
                                 {"7k/8/5K2/8/8/8/8/1Q6 w - - 0 1", nullptr, 100002},
                                 {"7k/8/5K2/8/8/8/8/6Q1 b - - 0 1", nullptr, -100001}};
    for (const Shown& r : reproducers) {
        SCOPED_TRACE(r.fen);
        hashTable->ResetHash();
        Setup(r.fen);
        tree->InitSearch(&pos, &replist, 0, 0, 100000000, 0, 4, 0);
        if (r.move) {
            tree->rootFilter[0] = ToMove(r.move);
            tree->rootFilterCount = 1;
        }
        tree->SearchMain();
        EXPECT_EQ(ProtocolScore(tree->bestScore), r.shown);
    }
    int won = 0, lost = 0;
    tbtest::ForRandomThreeMen("QqRrPp", 77, [&](const std::string& fen, const Position& p) {
        int expected = 0;
        if (!tbtest::LibraryScore(p, expected) || expected == 0) return true;
        Position copy = p;
        if (testutil::LegalMoves(copy).empty()) return true;
        if ((expected > 0 ? won : lost) >= 20) return won < 20 || lost < 20;
        ++(expected > 0 ? won : lost);
        SCOPED_TRACE(fen);
        hashTable->ResetHash();
        Setup(fen.c_str());
        Think(3);
        EXPECT_EQ(tree->bestScore, expected);
        return won < 20 || lost < 20;
    });
}

// A node probed at plies 1 to 3 counts the tables' distance on from the root.
TEST_F(TbSearchTest, ProbedNodesAddTheirPly) {
    const char* fens[] = {"7k/5K2/8/6Q1/8/8/8/8 w - -", "7k/8/5K2/6Q1/8/8/8/8 b - -", "8/8/8/4k3/8/8/8/3QK3 w - -",
                          "3qk3/8/8/8/4K3/8/8/8 w - -"};
    for (const char* fen : fens) {
        for (int ply = 1; ply <= 3; ++ply) {
            SCOPED_TRACE(std::string(fen) + " at ply " + std::to_string(ply));
            Setup(fen);
            int library = 0;
            ASSERT_TRUE(tbtest::LibraryScore(pos, library));
            ASSERT_NE(library, 0);
            tree->InitSearch(&pos, &replist, 0, 0, 0, 0, 0, 0);
            tree->iterDepth = 1;
            for (int p = 0; p < ply; ++p) tree->plies[p] = PlyInfo{};
            Move line[MAX_PLY];
            const int sign = pos.side == WHITE ? 1 : -1;
            const int score = tree->search(sign, 2, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_REP, 0, ply, line);
            EXPECT_EQ(line[0], Terminator(LINE_EGTB));
            // Mate at ply k from the node is mate at ply k + ply from the root.
            EXPECT_EQ(score, library > 0 ? library - ply : library + ply);
        }
    }
}

}  // namespace
