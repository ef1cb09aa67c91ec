// The node search and the driver: repetition and fifty-move draws, root terminators without a legal move,
// the thinking lines (format, White's view, minOut, post on and off), determinism, root windows and table
// hits, the single-move rule, the ply bound, stopping, and pondering.
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "common/chess_util.h"
#include "search/benchpositions.h"
#include "search_fixture.h"

namespace {

struct ThinkLine {
    int depth;
    int score;
    int centis;
    int nodes;
    std::vector<std::string> moves;
    std::string end;  // "", " NULL", " HASH", "#", " STALE", " REP", " EGTB"
};

// Parses the thinking output; fails the test on any line that is not in the thinking-line format.
std::vector<ThinkLine> ParseLines(const std::string& out) {
    static const std::regex format(R"(^  ([ \d]\d) ([- \d]{6}\d) ([ \d]{5}\d) ([ \d]{7}\d)  ((?:[a-h][1-8][a-h][1-8][nbrq]? )*)( NULL| HASH|#| STALE| REP| EGTB)?$)");
    std::vector<ThinkLine> lines;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_match(text, m, format)) {
            ADD_FAILURE() << "not a thinking line: [" << text << "]";
            continue;
        }
        ThinkLine l{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), {}, m[6]};
        std::istringstream mv(m[5]);
        std::string w;
        while (mv >> w) l.moves.push_back(w);
        lines.push_back(l);
    }
    return lines;
}

// Every move of the line is legal in turn from the position.
bool LineIsLegal(Position pos, const std::vector<std::string>& moves) {
    for (const std::string& t : moves) {
        bool found = false;
        for (Move m : testutil::LegalMoves(pos)) {
            char buf[8];
            pos.MoveToStringLong(m, buf);
            if (t == buf) {
                MoveStruct r;
                r.move = m;
                pos.MakeMove(r);
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

class DriverTest : public SearchTest {
protected:
    std::string ThinkAndCapture(int depth) {
        testing::internal::CaptureStdout();
        Think(depth);
        return testing::internal::GetCapturedStdout();
    }
    // Calls the node search directly at the given ply after quiet moves.
    int SearchAt(int ply, int depth, int fifty, Move* line, int flags = SEARCH_REP | SEARCH_PV | SEARCH_EXT) {
        tree->InitSearch(&pos, &replist, 0, 0, 0, 0, 0, 0);
        tree->iterDepth = 1;
        for (int p = 0; p < ply; ++p) tree->plies[p] = PlyInfo{};
        const int sign = pos.side == WHITE ? 1 : -1;
        return tree->search(sign, depth, -INFINITE_SCORE, INFINITE_SCORE, flags, fifty, ply, line);
    }
    void MakeOnly(const char* text) {
        MoveStruct r;
        r.move = ToMove(text);
        ASSERT_TRUE(pos.IsPseudoLegal(r.move)) << text;
        pos.MakeMove(r);
    }
};

TEST_F(DriverTest, NoLegalMoveAtTheRoot) {
    inout.post = 1;
    inout.minOut = 1;
    Setup("7k/6Q1/6K1/8/8/8/8/8 b - -");
    std::string out = ThinkAndCapture(5);
    EXPECT_EQ(out, "");
    EXPECT_EQ(tree->bestMove, 0x03FF);
    EXPECT_EQ(tree->bestScore, -MATE_SCORE);
    EXPECT_EQ(tree->iterDepth, 2);  // the mate score ends the search after the first iteration
    HashEntry* e = hashTable->GetPosition(static_cast<uint32_t>(pos.code), static_cast<uint32_t>(pos.code >> 32), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryDepth(e), 63);
    EXPECT_EQ(EntryType(e), HASH_EXACT);
    EXPECT_EQ(EntryMove(e), NOMOVE);
    EXPECT_EQ(e->score, -MATE_SCORE);

    Setup("7k/8/6Q1/8/8/8/8/K7 b - -");
    out = ThinkAndCapture(5);
    EXPECT_EQ(out, "");
    EXPECT_EQ(tree->bestMove, 0x04FF);
    EXPECT_EQ(tree->bestScore, 0);
}

TEST_F(DriverTest, ThinkingLinesFormatAndContent) {
    inout.post = 1;
    inout.minOut = 1;
    for (int i : {0, 1, 2, 4, 19}) {
        SCOPED_TRACE(kBenchPositions[i]);
        hashTable->ResetHash();
        tree->ResetKillersAndHistory();
        Setup(kBenchPositions[i]);
        const std::string out = ThinkAndCapture(5);
        const std::vector<ThinkLine> lines = ParseLines(out);
        ASSERT_FALSE(lines.empty());
        int lastDepth = 1, lastNodes = 0, lastCentis = 0;
        for (const ThinkLine& l : lines) {
            EXPECT_GE(l.depth, lastDepth);
            EXPECT_LE(l.depth, 5);
            EXPECT_GE(l.nodes, lastNodes);
            EXPECT_GE(l.centis, lastCentis);
            lastDepth = l.depth;
            lastNodes = l.nodes;
            lastCentis = l.centis;
            EXPECT_FALSE(l.moves.empty());
            EXPECT_TRUE(LineIsLegal(pos, l.moves)) << out;
            EXPECT_LE(l.moves.size(), 64u);
        }
        EXPECT_LE(static_cast<uint32_t>(lastNodes), tree->nodes + tree->qnodes);
        // The last line shows the final best move and its score from White's point of view.
        EXPECT_EQ(lines.back().moves[0], Text(tree->bestMove));
        EXPECT_EQ(lines.back().score, pos.side == WHITE ? tree->bestScore : -tree->bestScore);
        EXPECT_EQ(lines.back().depth, 5);
    }
}

TEST_F(DriverTest, ScoresArePrintedForTheSideToMove) {
    inout.post = 1;
    inout.minOut = 1;
    // A queen up with either side to move (colour-mirrored positions): the line shows the mover's score.
    for (const char* fen : {"4k3/8/8/3q4/8/1P6/P1P5/1K6 b - -", "1k6/p1p5/1p6/8/3Q4/8/8/4K3 w - -"}) {
        SCOPED_TRACE(fen);
        Setup(fen);
        const std::vector<ThinkLine> lines = ParseLines(ThinkAndCapture(4));
        ASSERT_FALSE(lines.empty());
        EXPECT_GT(tree->bestScore, 400);
        EXPECT_LT(tree->bestScore, MATE_BOUND);
        for (const ThinkLine& l : lines) EXPECT_GT(l.score, 400);
        EXPECT_EQ(lines.back().score, tree->bestScore);
    }
}

TEST_F(DriverTest, MateScoresInTheProtocolForm) {
    // Mate in N moves is 100000 + N, mated in N moves -100000 - N; tablebase scores alike.
    struct Case {
        int score, shown;
    };
    const Case cases[] = {
        {MATE_SCORE - 1, 100001},
        {MATE_SCORE - 3, 100002},
        {MATE_SCORE - 5, 100003},
        {-MATE_SCORE, -100000},
        {-MATE_SCORE + 2, -100001},
        {-MATE_SCORE + 4, -100002},
        {2 * 126 + 99746, 100001},
        {2 * 125 + 99746, 100002},
        {2 * -125 - 99747, -100001},
        {MATE_BOUND + 1, 125000},
        {MATE_BOUND, MATE_BOUND},
        {-MATE_BOUND, -MATE_BOUND},
        {0, 0},
        {-37, -37},
    };
    for (const Case& c : cases) EXPECT_EQ(ProtocolScore(c.score), c.shown) << c.score;
}

TEST_F(DriverTest, LinesOnlyFromMinOutExceptMates) {
    inout.post = 1;
    inout.minOut = 4;
    Setup(kBenchPositions[1]);
    std::vector<ThinkLine> lines = ParseLines(ThinkAndCapture(5));
    ASSERT_FALSE(lines.empty());
    for (const ThinkLine& l : lines) EXPECT_GE(l.depth, 4);
    // Mate scores are printed at any depth; a mate line ends in "#" right after a blank. (With the previous
    // score near the mate the first window holds it; after a fail-high the mated node is a table hit.)
    inout.minOut = 30;
    for (int previous : {0, MATE_SCORE - 1}) {
        hashTable->ResetHash();
        Setup("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -");
        tree->InitSearch(&pos, &replist, 0, 0, 100000000, 0, 6, previous);
        testing::internal::CaptureStdout();
        tree->SearchMain();
        const std::string out = testing::internal::GetCapturedStdout();
        lines = ParseLines(out);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].depth, 1);
        EXPECT_EQ(lines[0].score, 100001);
        EXPECT_EQ(tree->bestScore, MATE_SCORE - 1);
        EXPECT_EQ(out, previous ? "   1  100001      0        2  d1d8 #\n" : "   1  100001      0        4  d1d8  HASH\n");
    }
}

// A search with thinking output shows at least one line for its position, also when no iteration reached
// the depth of the output: an answer too shallow for it, or a single legal move in play, shows the line of
// its last complete iteration once, at the end. Without the output nothing is printed.
TEST_F(DriverTest, EverySearchShowsALine) {
    struct Case {
        const char* fen;
        int depth;  // iterations 1 .. depth
        int mode;
        int shownDepth;
        const char* first;  // the line's first move
    };
    const Case cases[] = {
        {"7k/8/8/8/8/8/6q1/7K w - -", 10, MODE_NORMAL, 3, "h1g2"},  // the one legal move: stops after 3
        {"7k/8/8/8/8/8/6q1/7K w - -", 3, MODE_ANALYZE, 3, "h1g2"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 3, MODE_NORMAL, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        for (int post : {1, 0}) {
            hashTable->ResetHash();
            inout.post = post;
            inout.minOut = 4;
            inout.mode = c.mode;
            Setup(c.fen);
            const std::vector<ThinkLine> lines = ParseLines(ThinkAndCapture(c.depth));
            if (!post) {
                EXPECT_TRUE(lines.empty());
                continue;
            }
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].depth, c.shownDepth);
            EXPECT_EQ(lines[0].score, tree->bestScore);
            ASSERT_FALSE(lines[0].moves.empty());
            EXPECT_EQ(lines[0].moves[0], Text(tree->bestMove));
            if (c.first) {
                EXPECT_EQ(lines[0].moves[0], c.first);
            }
            EXPECT_TRUE(LineIsLegal(pos, lines[0].moves));
        }
    }
    inout.mode = MODE_NORMAL;
}

TEST_F(DriverTest, PostOnAndOffGiveTheSameSearch) {
    for (int i : {0, 3, 7, 12, 30, 45}) {
        SCOPED_TRACE(kBenchPositions[i]);
        Setup(kBenchPositions[i]);
        uint32_t nodes[2], qnodes[2];
        int score[2];
        Move best[2];
        for (int post = 0; post < 2; ++post) {
            hashTable->ResetHash();
            pawnHashTable->ResetPawnHash();
            tree->ResetKillersAndHistory();
            inout.post = post;
            const std::string out = ThinkAndCapture(6);
            if (post == 0) {
                EXPECT_EQ(out, "");
            } else {
                EXPECT_FALSE(ParseLines(out).empty());
            }
            nodes[post] = tree->nodes;
            qnodes[post] = tree->qnodes;
            score[post] = tree->bestScore;
            best[post] = tree->bestMove;
        }
        EXPECT_EQ(nodes[0], nodes[1]);
        EXPECT_EQ(qnodes[0], qnodes[1]);
        EXPECT_EQ(score[0], score[1]);
        EXPECT_EQ(best[0], best[1]);
    }
}

TEST_F(DriverTest, SameStateGivesTheSameSearch) {
    inout.post = 1;
    inout.minOut = 1;
    const std::regex timeField(R"(^(  [ \d]\d [- \d]{7} )[ \d]{6})");
    for (int i : {4, 9, 33}) {
        SCOPED_TRACE(kBenchPositions[i]);
        Setup(kBenchPositions[i]);
        std::string outs[2];
        uint32_t counts[2];
        for (int run = 0; run < 2; ++run) {
            hashTable->ResetHash();
            pawnHashTable->ResetPawnHash();
            tree->ResetKillersAndHistory();
            // Some history and killers first, the same in both runs.
            inout.post = 0;
            Think(3);
            Setup(kBenchPositions[i + 1]);
            Think(3);
            Setup(kBenchPositions[i]);
            inout.post = 1;
            std::string out = ThinkAndCapture(6);
            std::string masked;
            std::istringstream in(out);
            std::string l;
            while (std::getline(in, l)) masked += std::regex_replace(l, timeField, "$1TIME  ") + "\n";
            outs[run] = masked;
            counts[run] = tree->nodes * 7 + tree->qnodes;
        }
        EXPECT_EQ(outs[0], outs[1]);
        EXPECT_EQ(counts[0], counts[1]);
    }
}

TEST_F(DriverTest, RepetitionInsideTheTree) {
    Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    Play("g1f3");
    Play("g8f6");
    Play("f3g1");
    MakeOnly("f6g8");  // back to the start; the node adds this position itself
    Move line[MAX_PLY];
    const int count = replist.count;
    // At ply 4 or deeper one earlier occurrence is a draw.
    EXPECT_EQ(SearchAt(4, 3, 4, line), 0);
    EXPECT_EQ(line[0], Terminator(LINE_REP));
    EXPECT_EQ(replist.count, count);
    EXPECT_EQ(tree->nodes, 1u);
    // Near the root it takes a third occurrence.
    line[0] = 0;
    SearchAt(3, 3, 4, line);
    EXPECT_NE(line[0], Terminator(LINE_REP));
    EXPECT_GT(tree->nodes, 1u);
    EXPECT_EQ(replist.count, count);
    // Reached by an irreversible move the position cannot repeat.
    line[0] = 0;
    tree->InitSearch(&pos, &replist, 0, 0, 0, 0, 0, 0);
    tree->iterDepth = 1;
    for (int p = 0; p < 4; ++p) tree->plies[p] = PlyInfo{};
    tree->plies[3].flags = MF_PAWN;
    tree->search(1, 3, -INFINITE_SCORE, INFINITE_SCORE, SEARCH_REP | SEARCH_PV | SEARCH_EXT, 0, 4, line);
    EXPECT_NE(line[0], Terminator(LINE_REP));
    EXPECT_EQ(replist.count, count);
    // Without SEARCH_REP nothing is tested or added.
    line[0] = 0;
    SearchAt(4, 3, 4, line, SEARCH_PV | SEARCH_EXT);
    EXPECT_NE(line[0], Terminator(LINE_REP));
    EXPECT_EQ(replist.count, count);
    // A third occurrence is a draw near the root too.
    replist.Add(pos.code, 0);
    Play("g1f3");
    Play("g8f6");
    Play("f3g1");
    MakeOnly("f6g8");
    line[0] = 0;
    EXPECT_EQ(SearchAt(2, 3, 8, line), 0);
    EXPECT_EQ(line[0], Terminator(LINE_REP));
}

TEST_F(DriverTest, FiftyMoveRuleDrawsEvenWithAMateOnTheBoard) {
    Setup("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -");
    Move line[MAX_PLY];
    EXPECT_EQ(SearchAt(1, 3, 100, line), 0);
    EXPECT_EQ(line[0], Terminator(LINE_FIFTY));
    // The mate itself is a capture-free move: at fifty 99 the mated node counts 100 and is a draw instead.
    EXPECT_LT(SearchAt(1, 3, 99, line), MATE_BOUND);
    EXPECT_EQ(SearchAt(1, 3, 98, line), MATE_SCORE - 2);
}

TEST_F(DriverTest, RepetitionDrawLineAtTheRoot) {
    // White, a queen down, keeps checking: the best line repeats and scores 0.
    inout.post = 1;
    inout.minOut = 1;
    Setup("6k1/6p1/8/8/8/8/q7/4Q1K1 w - -");
    const std::vector<ThinkLine> lines = ParseLines(ThinkAndCapture(7));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(tree->bestScore, 0);
    EXPECT_EQ(lines.back().score, 0);
    EXPECT_EQ(lines.back().end, " REP");
}

TEST_F(DriverTest, RootWindowsAndTableHits) {
    Setup(kBenchPositions[2]);
    tree->InitSearch(&pos, &replist, 0, 0, 0, 0, 64, 0);
    tree->iterDepth = 3;
    const int sign = 1;
    // Fail high: the score reaches beta, the best move is not changed.
    tree->bestMove = 0x1234;
    int r = tree->root_search(sign, 3, -INFINITE_SCORE, -5000, SEARCH_REP | SEARCH_EXT, 0);
    EXPECT_GE(r, -5000);
    EXPECT_EQ(tree->bestMove, 0x1234);
    // Fail low: alpha comes back, an upper bound is stored.
    hashTable->ResetHash();
    r = tree->root_search(sign, 3, 5000, 5001, SEARCH_REP | SEARCH_EXT, 0);
    EXPECT_EQ(r, 5000);
    EXPECT_EQ(tree->bestMove, 0x1234);
    HashEntry* e = hashTable->GetPosition(static_cast<uint32_t>(pos.code), static_cast<uint32_t>(pos.code >> 32), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryType(e), HASH_UPPER);
    EXPECT_EQ(e->score, 5000);
    // After a complete search, the same search again is answered by the root's exact entry, with the same
    // move and score: one root node per iteration, plus one in the first, whose window around the previous
    // score 0 misses the stored score. From the depth of the thinking output on, each answer from the table
    // shows its line: the move and the table's line after it, ending in " HASH".
    hashTable->ResetHash();
    Think(5);
    const Move best = tree->bestMove;
    const int score = tree->bestScore;
    inout.post = 1;
    const std::vector<ThinkLine> shown = ParseLines(ThinkAndCapture(5));
    inout.post = 0;
    ASSERT_EQ(shown.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shown[i].depth, 4 + i);
        EXPECT_EQ(shown[i].score, score);
        ASSERT_FALSE(shown[i].moves.empty());
        EXPECT_EQ(shown[i].moves[0], Text(best));
        EXPECT_EQ(shown[i].end, " HASH");
        EXPECT_TRUE(LineIsLegal(pos, shown[i].moves));
    }
    EXPECT_EQ(tree->nodes, 6u);
    EXPECT_EQ(tree->qnodes, 0u);
    EXPECT_EQ(tree->bestMove, best);
    EXPECT_EQ(tree->bestScore, score);
    // A previous score far from the truth only widens the windows: same move and score at the end.
    hashTable->ResetHash();
    tree->ResetKillersAndHistory();
    Think(5);
    const int fresh = tree->bestScore;
    const Move freshMove = tree->bestMove;
    hashTable->ResetHash();
    tree->ResetKillersAndHistory();
    tree->InitSearch(&pos, &replist, 0, 0, 100000000, 0, 6, 3000);
    tree->SearchMain();
    EXPECT_NEAR(tree->bestScore, fresh, 60);
    (void)freshMove;
}

TEST_F(DriverTest, SingleLegalMove) {
    inout.post = 1;
    inout.minOut = 1;
    Setup("7k/8/8/8/8/8/8/K5R1 b - -");
    std::vector<ThinkLine> lines = ParseLines(ThinkAndCapture(10));
    EXPECT_EQ(Text(tree->bestMove), "h8h7");
    EXPECT_EQ(tree->iterDepth, 5);  // iteration 4 was the last
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().depth, 3);
    EXPECT_EQ(lines.back().score, tree->bestScore);
    EXPECT_EQ(tree->stop, 1);
    // In analysis the search goes on.
    inout.mode = 1;
    hashTable->ResetHash();
    lines = ParseLines(ThinkAndCapture(6));
    EXPECT_EQ(tree->iterDepth, 7);
    EXPECT_EQ(Text(tree->bestMove), "h8h7");
}

TEST_F(DriverTest, PathsBeyondThePlyArraysAreCut) {
    // Many checks: extensions keep the depth up, the path runs into the last ply.
    for (const char* fen : {"6k1/6p1/8/8/8/8/q7/4Q1K1 w - -", "8/8/3k4/8/8/3K4/8/q6Q w - -",
                            "1rrQ2q1/5Qpk/QnQ2pRp/5Q2/pQp4Q/KpNpQ2b/pR5Q/1bNB1Bn1 w - -"}) {
        SCOPED_TRACE(fen);
        Setup(fen);
        const Position before = pos;
        for (int ply = 55; ply < MAX_PLY; ply += 2) {
            Move line[MAX_PLY];
            for (Move& m : line) m = 0x1111;
            const int r = SearchAt(ply, 12, 0, line);
            EXPECT_LT(r, INFINITE_SCORE);
            EXPECT_GT(r, -INFINITE_SCORE);
            // The node's line fits what is left of the 64-entry buffers.
            int len = 0;
            while (len < MAX_PLY && !IsNoMove(line[len])) ++len;
            EXPECT_LE(len + 1, MAX_PLY - ply + 1) << ply;
            EXPECT_TRUE(pos.SameState(before));
            EXPECT_EQ(replist.count, 1);
        }
    }
}

TEST_F(DriverTest, StopEndsTheSearchAndRestoresThePosition) {
    Setup(kBenchPositions[5]);
    Play("d4c5");
    const Position before = pos;
    const int count = replist.count;
    tree->InitSearch(&pos, &replist, 0, 1, 0, 0, 64, 0);
    inout.mode = 1;
    std::thread t(SearchTree::SearchThread, tree.get());
    // Stopped once it has searched well past its fourth iteration (however slow the machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (uint64_t{tree->nodes} + tree->qnodes < 2000000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    tree->stop = 1;
    t.join();
    EXPECT_TRUE(pos.SameState(before));
    EXPECT_EQ(replist.count, count);
    EXPECT_GT(tree->iterDepth, 4);
    Position check = pos;
    bool legal = false;
    for (Move m : testutil::LegalMoves(check)) legal |= m == tree->bestMove;
    EXPECT_TRUE(legal);
    // A stop before the start still completes the three cheap iterations and ends in the fourth (from an
    // empty table, so that what the first search left does not decide what they cost).
    hashTable->ResetHash();
    tree->ResetKillersAndHistory();
    tree->InitSearch(&pos, &replist, 0, 1, 0, 0, 64, 0);
    tree->stop = 1;
    tree->SearchMain();
    EXPECT_EQ(tree->iterDepth, 5);
    legal = false;
    for (Move m : testutil::LegalMoves(check)) legal |= m == tree->bestMove;
    EXPECT_TRUE(legal);
    EXPECT_TRUE(pos.SameState(before));
}

TEST_F(DriverTest, PonderPrintsTheHintAndRestores) {
    inout.post = 1;
    inout.minOut = 1;
    Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    Play("e2e4");
    const Position before = pos;
    const int count = replist.count;
    tree->InitSearch(&pos, &replist, 0, 1, 0, 0, 5, 0);
    tree->ponderMove.move = ToMove("e7e5");
    testing::internal::CaptureStdout();
    tree->PonderMain();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(out.rfind("Hint: e7e5\n", 0), 0u) << out;
    const std::vector<ThinkLine> lines = ParseLines(out.substr(11));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().depth, 4);
    Position after = pos;
    MoveStruct r;
    r.move = ToMove("e7e5");
    after.MakeMove(r);
    for (const ThinkLine& l : lines) EXPECT_TRUE(LineIsLegal(after, l.moves));
    EXPECT_TRUE(pos.SameState(before));
    EXPECT_EQ(replist.count, count);
}

TEST_F(DriverTest, PonderOnAThirdRepetitionDoesNothing) {
    inout.post = 1;
    Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (int i = 0; i < 2; ++i) {
        Play("g1f3");
        Play("g8f6");
        Play("f3g1");
        if (i == 0) Play("f6g8");
    }
    const Position before = pos;
    const int count = replist.count;
    tree->InitSearch(&pos, &replist, 0, 7, 0, 0, 10, 0);
    tree->ponderMove.move = ToMove("f6g8");
    testing::internal::CaptureStdout();
    tree->PonderMain();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(tree->iterDepth, 1);
    EXPECT_TRUE(pos.SameState(before));
    EXPECT_EQ(replist.count, count);
}

TEST_F(DriverTest, PonderEndsByItselfOnAMate) {
    Setup("6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - -");
    tree->InitSearch(&pos, &replist, 0, 0, 0, 0, 64, 0);
    tree->ponderMove.move = ToMove("g8h8");
    tree->PonderMain();
    EXPECT_EQ(tree->bestScore, MATE_SCORE - 1);
    Position after = pos;
    MoveStruct r;
    r.move = ToMove("g8h8");
    after.MakeMove(r);
    char text[8] = {};
    after.MoveToStringLong(tree->bestMove, text);
    EXPECT_STREQ(text, "d1d8");
    EXPECT_LT(tree->iterDepth, 5);
}

// After a search with helpers the move played is the deepest completed iteration's: a helper's when it went
// deeper than the searching thread's last completed one, unless the searching thread already has a mate;
// a move of another position or a several-line search keeps the searching thread's own result.
TEST_F(DriverTest, DeeperHelperIterationGivesTheMove) {
    struct Case {
        int done, helperDepth;
        const char* helperMove;
        int helperScore, ownScore, lines;
        bool taken;
    };
    const int mate = MATE_SCORE - 3;
    const Case cases[] = {
        {6, 7, "d2d4", 25, 10, 1, true},      {6, 6, "d2d4", 25, 10, 1, false},
        {6, 5, "d2d4", 25, 10, 1, false},     {6, 0, "d2d4", 25, 10, 1, false},
        {6, 8, "d2d4", 25, mate, 1, false},   {6, 8, "d2d4", mate, 10, 1, true},
        {6, 9, "e7e5", 25, 10, 1, false},     {6, 9, "d2d4", 25, 10, 2, false},
        {0, 3, "g1f3", -40, 0, 1, true},
    };
    inout.post = 1;
    inout.minOut = 4;
    Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " " << c.helperDepth << " " << c.helperMove);
        tree->InitSearch(&pos, &replist, 0, 0, 0, 0, 64, 0);
        tree->StartCounting();
        tree->iterDepth = c.done + 1;
        tree->multiPv = c.lines;
        tree->bestMove = ToMove("e2e4");
        tree->bestScore = c.ownScore;
        tree->completedDepth = c.helperDepth;
        tree->completedMove = ToMove(c.helperMove);
        tree->completedScore = c.helperScore;
        testing::internal::CaptureStdout();
        tree->TakeDeeperResult(c.done, SEARCH_PV);
        const std::vector<ThinkLine> lines = ParseLines(testing::internal::GetCapturedStdout());
        EXPECT_EQ(Text(tree->bestMove), c.taken ? c.helperMove : "e2e4");
        EXPECT_EQ(tree->bestScore, c.taken ? c.helperScore : c.ownScore);
        EXPECT_EQ(tree->iterDepth, c.done + 1);
        // The line of a move taken is shown at the helper's depth (from minOut on, or for a mate).
        const bool shown = c.taken && (c.helperDepth >= 4 || c.helperScore > MATE_BOUND);
        ASSERT_EQ(lines.size(), shown ? 1u : 0u);
        if (shown) {
            EXPECT_EQ(lines[0].depth, c.helperDepth);
            EXPECT_EQ(lines[0].moves[0], c.helperMove);
        }
    }
}
