// The book file byte for byte (insertion, weights, node limits), the lookup (weighted choice, following,
// leaving), the listing, learning, and books that are damaged, foreign, read-only or shared.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "board/bitboard.h"
#include "book/book.h"
#include "book/book_util.h"
#include "common/chess_util.h"
#include "game/game_fixture.h"

using booktest::Codes;
using booktest::NodeAt;
using booktest::ReadFile;
using booktest::Scratch;

namespace {

// A new, empty book file (the root only) opened in b.
std::string NewBook(const Scratch& s, Book& b, const std::string& name = "b.bin") {
    const std::string path = s.Write(name, testutil::EmptyBookRoot());
    EXPECT_EQ(b.Open(path.c_str()), 0);
    return path;
}

std::string Capture(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

class BookTest : public GameFixture {};

}  // namespace

TEST_F(BookTest, OneGameByteForByte) {
    Scratch s;
    Book b;
    const std::string path = NewBook(s, b);
    ASSERT_EQ(b.InsertGame(Codes({"e2e4", "e7e5"}).data(), 1, 10), 0);
    const std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 194u);
    // Root: one entry, e2e4 (pawn slot 12 to square 28) with weights 3 and 0 and its child at 97.
    const unsigned char root[13] = {1, 0x0C, 0x1C, 0, 0, 97, 0, 0, 0, 3, 0, 0, 0};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[i]), root[i]) << i;
    // The seven unused slots: move 255, no child, no weights.
    for (int k = 1; k < 8; ++k) {
        const booktest::RawEntry e = NodeAt(bytes, 0).entries[k];
        EXPECT_EQ(e.move, 255);
        EXPECT_EQ(e.next, -1);
        EXPECT_EQ(e.white + e.black, 0);
    }
    const booktest::RawNode child = NodeAt(bytes, 97);
    EXPECT_EQ(child.count, 1);
    EXPECT_EQ(child.entries[0].move, 0x240C);
    EXPECT_EQ(child.entries[0].next, -1);  // no node after the last move of a game
    EXPECT_EQ(child.entries[0].white, 3);
    EXPECT_EQ(child.entries[0].black, 0);

    // The same game again as a draw: Black's weight + 1, White's 3 stays (only weights above 5 go down).
    ASSERT_EQ(b.InsertGame(Codes({"e2e4", "e7e5"}).data(), 0, 10), 0);
    const std::string again = ReadFile(path);
    ASSERT_EQ(again.size(), 194u);
    EXPECT_EQ(NodeAt(again, 0).entries[0].white, 3);
    EXPECT_EQ(NodeAt(again, 0).entries[0].black, 1);
    EXPECT_EQ(NodeAt(again, 97).entries[0].black, 1);
}

TEST_F(BookTest, WeightRules) {
    Scratch s;
    Book b;
    const std::string path = NewBook(s, b);
    const auto game = Codes({"d2d4"});
    struct Step {
        int result, times, white, black;
    };
    // White wins climb by 3 while below 250 (to 252); Black wins take 3 while above 5; a draw takes 1 from
    // White and gives 1 to Black; any other result leaves the weights alone.
    const Step steps[] = {{1, 84, 252, 0}, {1, 1, 252, 0}, {-1, 1, 249, 3}, {0, 2, 247, 5},
                          {-1, 84, 4, 251}, {0, 1, 4, 251}, {7, 1, 4, 251}};
    for (const Step& st : steps) {
        for (int i = 0; i < st.times; ++i) ASSERT_EQ(b.InsertGame(game.data(), st.result, 10), 0);
        const booktest::RawEntry e = NodeAt(ReadFile(path), 0).entries[0];
        EXPECT_EQ(e.white, st.white) << st.result;
        EXPECT_EQ(e.black, st.black) << st.result;
    }
}

TEST_F(BookTest, NodeLimitsAndDepth) {
    Scratch s;
    Book b;
    const std::string path = NewBook(s, b);
    const char* first[9] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3", "g1f3"};
    for (const char* m : first) ASSERT_EQ(b.InsertGame(Codes({m, "e7e5"}).data(), 1, 10), 0);
    std::string bytes = ReadFile(path);
    // The ninth first move adds nothing at all: eight entries, eight children.
    EXPECT_EQ(bytes.size(), 9u * 97);
    EXPECT_EQ(NodeAt(bytes, 0).count, 8);
    for (int k = 0; k < 8; ++k) EXPECT_NE(NodeAt(bytes, 0).entries[k].move, 0x1504);

    // Depth 0 writes nothing behind the root; depth 1 no child.
    Book d;
    const std::string p0 = NewBook(s, d, "d.bin");
    ASSERT_EQ(d.InsertGame(Codes({"e2e4", "e7e5"}).data(), 1, 0), 0);
    EXPECT_EQ(ReadFile(p0).size(), 97u);
    ASSERT_EQ(d.InsertGame(Codes({"e2e4", "e7e5"}).data(), 1, 1), 0);
    bytes = ReadFile(p0);
    EXPECT_EQ(bytes.size(), 97u);
    EXPECT_EQ(NodeAt(bytes, 0).entries[0].next, -1);
    // An empty game changes nothing.
    const Move none[1] = {NOMOVE};
    ASSERT_EQ(d.InsertGame(none, 1, 10), 0);
    EXPECT_EQ(ReadFile(p0), bytes);
}

TEST_F(BookTest, ListingPercentages) {
    Scratch s;
    Book b;
    NewBook(s, b);
    Position start;
    struct Case {
        std::vector<int> white;
        const char* listing;
    };
    const Case cases[] = {
        {{4, 3, 1}, "   0       0      0        0 (e2e4 45%,d2d4 36%,g1f3 18%)\n"},
        {{9, 0, 0}, "   0       0      0        0 (e2e4 83%,d2d4 8%,g1f3 8%)\n"},
        {{0, 0}, "   0       0      0        0 (e2e4 50%,d2d4 50%)\n"},
        {{}, "   0       0      0        0 ()\n"},
    };
    const Move codes[3] = {Codes({"e2e4"})[0], Codes({"d2d4"})[0], Codes({"g1f3"})[0]};
    for (const Case& c : cases) {
        b.inBook = 1;
        b.count = static_cast<uint8_t>(c.white.size());
        for (size_t i = 0; i < c.white.size(); ++i) {
            b.entries[i].move = codes[i];
            b.entries[i].whiteWeight = static_cast<uint8_t>(c.white[i]);
            b.entries[i].blackWeight = 200;  // not the side to move's weight
        }
        EXPECT_EQ(Capture([&] { b.PrintMoves(start); }), c.listing);
    }
    b.inBook = 0;
    EXPECT_EQ(Capture([&] { b.PrintMoves(start); }), "");
}

TEST_F(BookTest, WeightedChoice) {
    Book b;
    b.inBook = 1;
    b.count = 3;
    const int weights[3] = {9, 0, 0};
    for (int i = 0; i < 3; ++i) {
        b.entries[i].move = static_cast<Move>(i + 1);
        b.entries[i].next = 97;
        b.entries[i].blackWeight = static_cast<uint8_t>(weights[i]);
        b.entries[i].whiteWeight = 0;
    }
    std::srand(5);
    int chosen[3] = {0, 0, 0};
    const int draws = 12000;
    for (int n = 0; n < draws; ++n) {
        Move m = 0;
        ASSERT_EQ(b.GetNextMove(m, BLACK), 1);
        ASSERT_GE(m, 1);
        ASSERT_LE(m, 3);
        ++chosen[m - 1];
    }
    // Chances 10/12, 1/12, 1/12: within a few standard deviations.
    EXPECT_NEAR(chosen[0], 10000, 250);
    EXPECT_NEAR(chosen[1], 1000, 150);
    EXPECT_NEAR(chosen[2], 1000, 150);
    // A move without a child is still given, and leaves the book.
    b.entries[0].next = -1;
    b.entries[0].blackWeight = 250;
    b.count = 1;
    Move m = 0;
    EXPECT_EQ(b.GetNextMove(m, BLACK), 1);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(b.inBook, 0);
    EXPECT_EQ(b.GetNextMove(m, BLACK), 0);
    // No entries: no move.
    b.inBook = 1;
    b.count = 0;
    m = 77;
    EXPECT_EQ(b.GetNextMove(m, WHITE), 0);
    EXPECT_EQ(m, 77);
}

TEST_F(BookTest, FollowingAndLeaving) {
    Scratch s;
    Book b;
    const std::string path = NewBook(s, b);
    ASSERT_EQ(b.InsertGame(Codes({"e2e4", "e7e5", "g1f3"}).data(), 1, 10), 0);
    ASSERT_EQ(b.InsertGame(Codes({"d2d4", "d7d5"}).data(), -1, 10), 0);
    b.Reset();
    ASSERT_EQ(b.inBook, 1);
    ASSERT_EQ(b.count, 2);
    b.PlayMove(Codes({"e2e4"})[0]);
    ASSERT_EQ(b.inBook, 1);
    ASSERT_EQ(b.count, 1);
    EXPECT_EQ(b.entries[0].move, Codes({"e2e4", "e7e5"})[1]);
    // A move the node does not know leaves the book for good.
    b.PlayMove(Codes({"e2e4", "c7c5"})[1]);
    EXPECT_EQ(b.inBook, 0);
    b.PlayMove(Codes({"e2e4", "e7e5"})[1]);
    EXPECT_EQ(b.inBook, 0);
    // A move without a child leaves it too.
    b.Reset();
    b.PlayMove(Codes({"d2d4"})[0]);
    EXPECT_EQ(b.inBook, 1);
    b.PlayMove(Codes({"d2d4", "d7d5"})[1]);
    EXPECT_EQ(b.inBook, 0);
}

// Damaged and foreign files: they open (when they are regular files) and only shorten the book.
TEST_F(BookTest, DamagedFiles) {
    Scratch s;
    std::mt19937 rng(3);
    std::string random(97 * 40, 0);
    for (char& c : random) c = static_cast<char>(rng());
    std::string countNine(97, 0);
    countNine[0] = 9;
    std::string backwards(2 * 97, 0);
    {
        // Root entry e2e4 whose child is the root again.
        backwards[0] = 1;
        backwards[1] = 0x0C;
        backwards[2] = 0x1C;
    }
    std::string zeroChild = testutil::EmptyBookRoot() + std::string(97, 0);
    {
        // Root entry e2e4 whose child is a zero-filled node (an append cut short, say).
        zeroChild[0] = 1;
        zeroChild[1] = 0x0C;
        zeroChild[2] = 0x1C;
        zeroChild[5] = 97;
        zeroChild[6] = zeroChild[7] = zeroChild[8] = 0;
    }
    // Nothing that is not a whole, readable root of this engine's own is opened as its book (nor as a
    // PolyGlot book: none of these holds sorted 16-byte entries).
    struct Case {
        const char* name;
        std::string content;
        int openStatus;
    };
    const Case cases[] = {
        {"empty", "", -2},
        {"truncated", std::string(96, 0), -2},
        {"zero-filled", std::string(97 * 10, 0), -2},
        {"zero-filled root", std::string(97, 0), -2},
        {"count nine", countNine, -2},
        {"random", random, -2},
        {"child is the root", backwards, -2},
        {"zero-filled child", zeroChild, 0},
    };
    for (const Case& c : cases) {
        Book b;
        const std::string p = s.Write("x.bin", c.content);
        ASSERT_EQ(b.Open(p.c_str()), c.openStatus) << c.name;
        if (c.openStatus != 0) {
            EXPECT_FALSE(b.IsOpen()) << c.name;
            continue;
        }
        // Lookup and following never go beyond the node's entries; the checker ends.
        EXPECT_EQ(b.inBook, 1) << c.name;
        Move m = NOMOVE;
        for (int ply = 0; ply < 40 && b.GetNextMove(m, ply & 1); ++ply) b.PlayMove(m);
        const std::string report = Capture([&] { b.CheckBook(); });
        EXPECT_NE(report.find("errors="), std::string::npos) << c.name;
    }
    // The zero-filled node is no node: following e2e4 leaves the book, the checker reports it, and
    // learning a game through it neither links anything to the root nor changes the file.
    {
        Book b;
        const std::string p = s.Write("z.bin", zeroChild);
        ASSERT_EQ(b.Open(p.c_str()), 0);
        b.PlayMove(Codes({"e2e4"})[0]);
        EXPECT_EQ(b.inBook, 0);
        EXPECT_EQ(Capture([&] { b.CheckBook(); }), "Node at offset 97 unreadable\nerrors=1 of lines=1\n");
        const std::string before = ReadFile(p);
        EXPECT_EQ(Capture([&] { b.InsertGame(Codes({"e2e4", "e7e5", "g1f3"}).data(), 1, 24); }),
                  "Can't read from book file\n");
        const std::string after = ReadFile(p);
        EXPECT_EQ(after.substr(97), before.substr(97));
    }
    // A directory is not a book.
    Book d;
    EXPECT_EQ(d.Open(s.dir().c_str()), -1);
    EXPECT_EQ(d.file, nullptr);
    EXPECT_EQ(d.inBook, 0);
    Book missing;
    EXPECT_EQ(missing.Open(s.Path("none.bin").c_str()), -1);
}

TEST_F(BookTest, CheckerRefusesCyclesAndDeepLines) {
    Scratch s;
    // A node whose entry points back at the root, or at itself, cannot be read.
    for (const int target : {0, 97}) {
        Book c;
        const std::string pc = NewBook(s, c, "c.bin");
        ASSERT_EQ(c.InsertGame(Codes({"e2e4", "e7e5", "g1f3"}).data(), 1, 10), 0);
        std::string bytes = ReadFile(pc);
        bytes[97 + 1 + 4] = static_cast<char>(target);  // e7e5's child
        Book b;
        ASSERT_EQ(b.Open(s.Write("cycle.bin", bytes).c_str()), 0);
        EXPECT_EQ(Capture([&] { b.CheckBook(); }), "Node at offset 97 unreadable\nerrors=1 of lines=1\n") << target;
    }
    // Two entries that share one child: the second is refused.
    Book two;
    const std::string p2 = NewBook(s, two, "two.bin");
    ASSERT_EQ(two.InsertGame(Codes({"e2e4", "e7e5"}).data(), 1, 10), 0);
    ASSERT_EQ(two.InsertGame(Codes({"d2d4", "d7d5"}).data(), 1, 10), 0);
    std::string bytes = ReadFile(p2);
    bytes[1 + 12 + 4] = 97;  // d2d4's child becomes e2e4's
    bytes[1 + 12 + 5] = 0;
    Book shared;
    ASSERT_EQ(shared.Open(s.Write("shared.bin", bytes).c_str()), 0);
    EXPECT_EQ(Capture([&] { shared.CheckBook(); }),
              "e2e4 e7e5 \nChild offset 97 of the node at offset 0 not followed\nerrors=1 of lines=2\n");

    // A line of 130 half-moves (knights going back and forth) built with depth 200.
    Book deep;
    const std::string pd = NewBook(s, deep, "deep.bin");
    std::vector<std::string> moves;
    const char* cycle4[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 130; ++i) moves.push_back(cycle4[i % 4]);
    ASSERT_EQ(deep.InsertGame(Codes(moves).data(), 0, 200), 0);
    EXPECT_EQ(ReadFile(pd).size(), 130u * 97);
    EXPECT_EQ(Capture([&] { deep.CheckBook(); }),
              "Line deeper than 128 moves at offset " + std::to_string(128 * 97) +
                  " not followed\nerrors=1 of lines=1\n");
    // Depth 128 exactly is a line the checker prints.
    Book ok;
    NewBook(s, ok, "ok.bin");
    ASSERT_EQ(ok.InsertGame(Codes(moves).data(), 0, 128), 0);
    const std::string out = Capture([&] { ok.CheckBook(); });
    EXPECT_NE(out.find("errors=0 of lines=1\n"), std::string::npos) << out;
    Book closed;
    EXPECT_EQ(Capture([&] { closed.CheckBook(); }), "Book not open!\n");
}

TEST_F(BookTest, CheckerCutsBadLines) {
    Scratch s;
    Book b;
    const std::string p = NewBook(s, b);
    ASSERT_EQ(b.InsertGame(Codes({"e2e4", "e7e5", "g1f3"}).data(), 1, 10), 0);
    std::string bytes = ReadFile(p);
    // e7e5 becomes e7e4 (the pawn cannot go there): the line is cut after e2e4.
    bytes[97 + 2] = 28;
    Book bad;
    ASSERT_EQ(bad.Open(s.Write("bad.bin", bytes).c_str()), 0);
    EXPECT_EQ(Capture([&] { bad.CheckBook(); }), "e2e4 \nerrors=1 of lines=1\n");
    // A move that leaves the mover's king attacked is printed, then the line ends: 1. f3 e6 2. g4 Qh4# 3. a3.
    Book chk;
    const std::string pc = NewBook(s, chk, "chk.bin");
    ASSERT_EQ(chk.InsertGame(Codes({"f2f3", "e7e6", "g2g4", "d8h4", "a2a3"}).data(), 1, 10), 0);
    EXPECT_EQ(Capture([&] { chk.CheckBook(); }), "f2f3 e7e6 g2g4 d8h4 a2a3 \nerrors=1 of lines=1\n");
}

// Learning merges the first 24 half-moves of a game begun at the start position.
TEST_F(BookTest, Learning) {
    Scratch s;
    Book& b = book;
    const std::string path = NewBook(s, b);
    game->NewGame(nullptr);
    inout.mode = 2;
    const std::vector<std::string> real = testutil::RealGames()[0];
    ASSERT_GE(real.size(), 60u);
    for (size_t i = 0; i < 60; ++i) ASSERT_EQ(game->PlayMove(testutil::SanToMove(game->position, real[i])), 0) << i;
    b.Learn(game.get(), 1);
    std::string bytes = ReadFile(path);
    // 24 half-moves: the root and 23 children, the 24th move without a child.
    EXPECT_EQ(bytes.size(), 24u * 97);
    EXPECT_EQ(NodeAt(bytes, 23 * 97).entries[0].next, -1);
    EXPECT_EQ(b.inBook, 0);

    // A game from a set-up position is never learned (here the position after 1. e4, set up).
    game->NewGame("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    ASSERT_EQ(game->PlayMove("e7e5"), 0);
    b.Learn(game.get(), 1);
    EXPECT_EQ(ReadFile(path), bytes);
    // Nor after a book is built during it.
    const std::string pgn = s.Write("one.pgn", "[E \"x\"]\n1. c4 c5 1-0\n");
    const std::string built = s.Path("built.bin");
    Capture([&] { EXPECT_EQ(b.CreateBook(pgn.c_str(), built.c_str(), 10), 0); });
    const std::string builtBytes = ReadFile(built);
    b.Learn(game.get(), 1);
    EXPECT_EQ(ReadFile(built), builtBytes);
    ASSERT_EQ(b.Open(path.c_str()), 0);
    // A new game from the start is learned again.
    game->NewGame(nullptr);
    ASSERT_EQ(game->PlayMove("e2e4"), 0);
    b.Learn(game.get(), -1);
    EXPECT_EQ(ReadFile(path).size(), bytes.size());
    EXPECT_EQ(NodeAt(ReadFile(path), 0).count, 2);
    std::fclose(b.file);
    b.file = nullptr;
    b.inBook = 0;
}

TEST_F(BookTest, ReadOnlyBookIsPlayedNotWritten) {
    Scratch s;
    chmod(s.dir().c_str(), 0755);
    Book w;
    const std::string path = NewBook(s, w);
    ASSERT_EQ(w.InsertGame(Codes({"e2e4", "e7e5"}).data(), 1, 10), 0);
    std::fclose(w.file);
    w.file = nullptr;
    chmod(path.c_str(), 0444);
    const std::string before = ReadFile(path);
    // File modes do not bind root: the check runs in a child that has given up root.
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(10);
        Book& b = book;
        if (b.Open(path.c_str()) != 0) _exit(11);
        if (b.readOnly != 1 || b.inBook != 1) _exit(12);
        game->NewGame(nullptr);
        if (game->PlayMove("e2e4") != 0 || b.inBook != 1 || b.count != 1) _exit(13);
        b.Learn(game.get(), 1);
        _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(path), before);
}

// Two processes inserting into one file at the same time: each insertion holds the file, so the tree is
// the union of the two builds made one after the other.
TEST_F(BookTest, TwoWritersShareOneFile) {
    Scratch s;
    Book seed;
    const std::string path = NewBook(s, seed);
    std::fclose(seed.file);
    seed.file = nullptr;
    // Games under 1. e4 for one writer and under 1. d4 for the other, random legal continuations.
    auto games = [](const char* first, unsigned seedValue) {
        std::mt19937 rng(seedValue);
        std::vector<std::vector<Move>> list;
        for (int g = 0; g < 150; ++g) {
            Position pos;
            std::vector<Move> codes;
            Move m;
            pos.StringLongToMove(first, &m);
            for (int ply = 0; ply < 12; ++ply) {
                if (ply > 0) {
                    const std::vector<Move> legal = testutil::LegalMoves(pos);
                    if (legal.empty()) break;
                    m = legal[rng() % std::min<size_t>(legal.size(), 3)];
                }
                codes.push_back(m);
                MoveStruct r;
                r.move = m;
                pos.MakeMove(r);
            }
            codes.push_back(NOMOVE);
            list.push_back(codes);
        }
        return list;
    };
    const auto a = games("e2e4", 1), d = games("d2d4", 2);
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = fork();
        if (children[w] == 0) {
            Book own;
            if (own.Open(path.c_str()) != 0) _exit(2);
            for (const auto& g : (w == 0 ? a : d))
                if (own.InsertGame(g.data(), 1, 12) != 0) _exit(3);
            _exit(0);
        }
    }
    for (pid_t c : children) {
        int status = 0;
        waitpid(c, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto lines = [](const std::string& p) {
        Book b;
        b.Open(p.c_str());
        testing::internal::CaptureStdout();
        b.CheckBook();
        std::string out = testing::internal::GetCapturedStdout();
        std::multiset<std::string> set;
        size_t start = 0;
        for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
            set.insert(out.substr(start, nl - start));
        return set;
    };
    // The same games inserted one writer after the other.
    Book seq;
    const std::string sp = NewBook(s, seq, "seq.bin");
    for (const auto& g : a) ASSERT_EQ(seq.InsertGame(g.data(), 1, 12), 0);
    for (const auto& g : d) ASSERT_EQ(seq.InsertGame(g.data(), 1, 12), 0);
    std::fclose(seq.file);
    seq.file = nullptr;
    EXPECT_EQ(lines(path), lines(sp));
    EXPECT_EQ(ReadFile(path).size(), ReadFile(sp).size());
}

// A learning step cut off at any of its writes (a kill, a power cut, a full disk) leaves a book the checker
// finds whole, and the same game learned afterwards gives the book an uncut step gives.
TEST_F(BookTest, LearningCutAtEveryWrite) {
    Scratch s;
    const std::vector<Move> known = Codes({"e2e4", "e7e5", "g1f3", "b8c6"});
    // Shares e2e4 e7e5 with the book, then a new entry in a node that has one, and new nodes behind it.
    const std::vector<Move> learned = Codes({"e2e4", "e7e5", "d2d4", "e5d4", "d1d4", "b8c6", "d4e3"});
    Book base;
    const std::string basePath = NewBook(s, base, "base.bin");
    ASSERT_EQ(base.InsertGame(known.data(), 1, 24), 0);
    const std::string baseBytes = ReadFile(basePath);
    auto listing = [&](const std::string& path) {
        Book b;
        EXPECT_EQ(b.Open(path.c_str()), 0);
        return Capture([&] { b.CheckBook(); });
    };
    Book whole;
    const std::string wholePath = s.Write("whole.bin", baseBytes);
    ASSERT_EQ(whole.Open(wholePath.c_str()), 0);
    whole.writesLeft = 1000;
    ASSERT_EQ(whole.InsertGame(learned.data(), -1, 24), 0);
    const int writes = 1000 - whole.writesLeft;
    // e2e4's and e7e5's entries; d2d4, e5d4, d1d4 and b8c6 each a node, an entry and a count; d4e3 an
    // entry and a count.
    EXPECT_EQ(writes, 2 + 4 * 3 + 2);
    const std::string expected = listing(wholePath);
    for (int cut = 0; cut < writes; ++cut) {
        const std::string path = s.Write("cut.bin", baseBytes);
        {
            Book b;
            ASSERT_EQ(b.Open(path.c_str()), 0);
            b.writesLeft = cut;
            EXPECT_EQ(Capture([&] { EXPECT_EQ(b.InsertGame(learned.data(), -1, 24), -1); }), "Can't write in book file\n")
                << cut;
        }
        const std::string after = listing(path);
        EXPECT_NE(after.find("errors=0 of lines="), std::string::npos) << cut << "\n" << after;
        Book again;
        ASSERT_EQ(again.Open(path.c_str()), 0);
        ASSERT_EQ(again.InsertGame(learned.data(), -1, 24), 0) << cut;
        const std::string lines = listing(path);
        // The same lines (a weight may have moved twice, when the cut came after its entry was written).
        EXPECT_EQ(lines, expected) << cut;
    }
}
