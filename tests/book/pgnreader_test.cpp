// The PGN reader on small texts with one rule each, on real files (checked against pgn-extract's own
// coordinate output of the same games) and on hostile files; standard notation with pinned pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

#include "board/bitboard.h"
#include "board/position.h"
#include "book/book_util.h"
#include "book/pgnreader.h"
#include "common/chess_util.h"

using booktest::ReadAll;
using booktest::ReadGame;
using booktest::Scratch;

namespace {

std::vector<ReadGame> ReadText(const std::string& text, int capacity = 1024) {
    Scratch s;
    return ReadAll(s.Write("g.pgn", text), capacity);
}

using Moves = std::vector<std::string>;

}  // namespace

TEST(PgnReaderTest, SmallGames) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<ReadGame> expected;
    };
    const Case cases[] = {
        {"four moves, White wins", "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n", {{1, {"e2e4", "e7e5", "g1f3", "b8c6"}}}},
        {"draw after White's move", "[Event \"x\"]\n1.d4 d5 2.c4 1/2-1/2\n", {{3, {"d2d4", "d7d5", "c2c4"}}}},
        {"Black wins", "[E \"x\"]\n1. f3 e5 2. g4 Qh4# 0-1\n", {{2, {"f2f3", "e7e5", "g2g4", "d8h4"}}}},
        {"comment before Black's move", "[E \"x\"]\n1. e4 {best} e5 1-0\n", {{-5, {}}}},
        {"result *", "[E \"x\"]\n1. e4 e5 *\n", {{PgnReader::NO_RESULT, {}}}},
        {"no result before the next game", "[E \"1\"]\n1. e4 e5 2. Nf3\n\n[E \"2\"]\n1. d4 d5 0-1\n",
         {{PgnReader::NO_RESULT, {}}, {2, {"d2d4", "d7d5"}}}},
        {"result in a tag", "[Result \"1-0\"]\n1. e4 e5 0-1\n", {{2, {"e2e4", "e7e5"}}}},
        {"no tag at all", "1. e4 e5 1-0\n", {}},
        {"two games", "[E \"1\"]\n1. e4 e5 1-0\n\n[E \"2\"]\n1. d4 d5 0-1\n",
         {{1, {"e2e4", "e7e5"}}, {2, {"d2d4", "d7d5"}}}},
        {"no result at the end", "[E \"x\"]\n1. e4 e5 2. Nf3\n", {}},
        {"result cut short", "[E \"x\"]\n1. e4 e5 1", {{-5, {}}}},
        {"draw cut short", "[E \"x\"]\n1. e4 e5 1/2-", {{-5, {}}}},
        {"variation", "[E \"x\"]\n1. e4 e5 (1... c5) 2. Nf3 1-0\n", {{-5, {}}}},
        {"empty tag", "[]\n1. e4 e5 1-0\n", {{1, {"e2e4", "e7e5"}}}},
        {"castling and promotion", "[E \"x\"]\n1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 Nbd7 5. bxa8=Q e5 "
                                   "6. Nf3 Bc5 7. Be2 O-O 8. O-O 1-0\n",
         {{1, {"e2e4", "d7d5", "e4d5", "c7c6", "d5c6", "g8f6", "c6b7", "b8d7", "b7a8q", "e7e5", "g1f3", "f8c5",
               "f1e2", "e8g8", "e1g1"}}}},
        {"move number 10 and more", "[E \"x\"]\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 "
                                    "7. Nf3 Nf6 8. Ng1 Ng8 9. Nf3 Nf6 10. Ng1 Ng8 11. e4 1-0\n",
         {{1, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8",
               "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "e2e4"}}}},
        {"carriage returns and tabs", "[E \"x\"]\r\n1.\te4\te5\r\n2. Nf3 Nc6\r\n1-0\r\n",
         {{1, {"e2e4", "e7e5", "g1f3", "b8c6"}}}},
        {"unconvertible move", "[E \"x\"]\n1. e4 e5 2. Ke3 Nc6 1-0\n", {{-5, {}}}},
    };
    for (const Case& c : cases) {
        const std::vector<ReadGame> got = ReadText(c.text);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].code, c.expected[i].code) << c.name;
            EXPECT_EQ(got[i].moves, c.expected[i].moves) << c.name;
        }
    }
}

TEST(PgnReaderTest, KingLeftAttacked) {
    // Castling onto an attacked square passes the pseudo-legal test; the reader rejects it for either colour.
    EXPECT_EQ(ReadText("[E \"x\"]\n1. f4 e5 2. fxe5 Bc5 3. Nf3 d6 4. e4 dxe5 5. Bc4 Nf6 6. O-O Nc6 1-0\n")[0].code, -6);
    EXPECT_EQ(ReadText("[E \"x\"]\n1. e4 f5 2. Bc4 Nf6 3. d3 g6 4. Nf3 Bg7 5. Nc3 O-O 1-0\n")[0].code, -6);
    // The same games without the faulty castling are read.
    EXPECT_EQ(ReadText("[E \"x\"]\n1. f4 e5 2. fxe5 Bc5 3. Nf3 d6 4. e4 dxe5 5. Bc4 Nf6 6. Nc3 O-O 1-0\n")[0].code, 1);
    // A king move into an attacked square has no candidate at all.
    EXPECT_EQ(ReadText("[E \"x\"]\n1. e4 f5 2. Qh5+ Kf7 1-0\n")[0].code, -5);
    EXPECT_EQ(ReadText("[E \"x\"]\n1. e4 f5 2. Qh5+ g6 1-0\n")[0].code, 1);
}

TEST(PgnReaderTest, Limits) {
    // A token of 31 characters fits (check marks are left out of a move); 32 and 10,000 characters are
    // rejected, and the next game is read.
    const std::string next = "\n[E \"2\"]\n1. d4 d5 1-0\n";
    for (size_t len : {31u, 32u, 10000u}) {
        const auto got = ReadText("[E \"x\"]\n1. e4 e5" + std::string(len - 2, '+') + " 1-0" + next);
        ASSERT_EQ(got.size(), 2u) << len;
        EXPECT_EQ(got[0].code, len == 31 ? 1 : -5) << len;
        EXPECT_EQ(got[1].code, 1) << len;
    }
    // A game of 2,000 moves (knights shuffling; legal, never a draw the reader would know of).
    std::string longGame = "[E \"x\"]\n";
    const char* cycle[4][2] = {{"Nf3", "Nf6"}, {"Ng1", "Ng8"}, {"Nc3", "Nc6"}, {"Nb1", "Nb8"}};
    for (int i = 0; i < 1000; ++i)
        longGame += std::to_string(i + 1) + ". " + cycle[i % 4][0] + " " + cycle[i % 4][1] + " ";
    longGame += "1/2-1/2\n" + next;
    auto got = ReadText(longGame, 1024);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, -5);
    EXPECT_EQ(got[1].code, 1);
    got = ReadText(longGame, 2001);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, 3);
    EXPECT_EQ(got[0].moves.size(), 2000u);
    // Exactly full: 1023 moves and the terminator fit into 1024 codes, 1024 moves do not.
    std::string g1023 = "[E \"x\"]\n", g1024;
    for (int i = 0; i < 511; ++i) g1023 += std::to_string(i + 1) + ". " + cycle[i % 4][0] + " " + cycle[i % 4][1] + " ";
    g1024 = g1023 + "512. Nf3 Nf6 1-0\n";
    g1023 += "512. Nf3 1-0\n";
    EXPECT_EQ(ReadText(g1023, 1024)[0].code, 1);
    EXPECT_EQ(ReadText(g1023, 1024)[0].moves.size(), 1023u);
    EXPECT_EQ(ReadText(g1024, 1024)[0].code, -5);
}

TEST(PgnReaderTest, HostileFiles) {
    std::mt19937 rng(11);
    std::vector<std::string> texts = {
        "",
        "[",
        "[Event \"never closed\n1. e4 e5 1-0\n",
        "[E \"x\"]\n1. e4 e5 {never closed 1-0\n",
        std::string(5000, '['),
        std::string(5000, '.'),
        "[E \"x\"]" + std::string(3000, '1'),
        "[E \"x\"]\n" + std::string(3000, '0') + "-",
        std::string("[E \"x\"]\n1. e4\0e5 1-0\n", 22),
    };
    for (int n = 0; n < 40; ++n) {
        std::string junk(2000, 0);
        for (char& c : junk) c = static_cast<char>(rng());
        texts.push_back(junk);
        texts.push_back("[E \"x\"]\n1. e4 e5 " + junk + " 1-0\n");
    }
    for (const std::string& t : texts) {
        const auto got = ReadText(t);
        for (const ReadGame& g : got) EXPECT_TRUE(g.code == -5 || g.code == -6 || g.code == PgnReader::NO_RESULT || (g.code >= 1 && g.code <= 3));
    }
    // A directory reads as an empty file.
    Scratch s;
    EXPECT_TRUE(ReadAll(s.dir()).empty());
}

// xboard's own files carry a comment after every move: the reader rejects those games. The same games
// cleaned by pgn-extract are all read, move for move as pgn-extract itself reads them.
TEST(PgnReaderTest, RealGamesAgainstPgnExtract) {
    const auto raw = ReadAll(booktest::SharedData("games/xboard-matches.pgn"));
    ASSERT_EQ(raw.size(), 60u);
    for (const ReadGame& g : raw) EXPECT_EQ(g.code, -5);

    const auto clean = ReadAll(booktest::SharedData("games/xboard-matches-clean.pgn"));
    ASSERT_EQ(clean.size(), 60u);
    std::ifstream uci(booktest::OwnData("xboard-matches-clean.uci"));
    std::string line;
    size_t game = 0;
    while (std::getline(uci, line)) {
        if (line.empty() || line[0] == '[') continue;
        std::istringstream in(line);
        std::vector<std::string> moves;
        std::string tok, result;
        while (in >> tok) {
            if (tok == "1-0" || tok == "0-1" || tok == "1/2-1/2" || tok == "*") {
                result = tok;
                break;
            }
            for (char& c : tok) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            moves.push_back(tok);
        }
        ASSERT_LT(game, clean.size());
        const int code = result == "1-0" ? 1 : result == "0-1" ? 2 : 3;
        EXPECT_EQ(clean[game].code, code) << "game " << game;
        EXPECT_EQ(clean[game].moves, moves) << "game " << game;
        ++game;
    }
    EXPECT_EQ(game, 60u);
}

TEST(PgnReaderTest, EcoLinesEndInStar) {
    const auto games = ReadAll(booktest::OwnData("eco-extract.pgn"));
    ASSERT_EQ(games.size(), 263u);
    for (const ReadGame& g : games) EXPECT_EQ(g.code, PgnReader::NO_RESULT);
}

// Of two pieces that reach the same square, a pinned one is never the one meant.
TEST(StandardNotationTest, PinnedCandidatesAreSkipped) {
    InitBitBoards();
    struct Case {
        const char* fen;
        const char* san;
        const char* move;
    };
    // In each position the first candidate in slot order is pinned against its king.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/rN1K1N2 w - -", "Nd2", "f1d2"},
        {"4k3/8/8/8/1b6/8/3N1N2/4K3 w - -", "Ne4", "f2e4"},
        {"4k3/4r3/8/8/8/8/4R3/R3K3 w - -", "Ra2", "a1a2"},
        {"4k3/3n4/8/1B6/6n1/8/8/4K3 b - -", "Nf6", "g4f6"},
    };
    for (const Case& c : cases) {
        Position pos(c.fen);
        Move m = 0;
        ASSERT_EQ(pos.StringStandardToMove(c.san, &m), 0) << c.fen;
        char text[8] = "";
        pos.MoveToStringLong(m, text);
        EXPECT_STREQ(text, c.move) << c.fen;
        EXPECT_EQ(m, testutil::SanToMove(pos, c.san)) << c.fen;
        // The pinned piece comes first and would pass the pseudo-legal test alone.
        const int to = MoveTo(m);
        const int type = pos.types(pos.side)[SlotOf(m)];
        int first = -1;
        for (int slot = 0; slot < 16 && first < 0; ++slot)
            if (pos.types(pos.side)[slot] == type && pos.IsPseudoLegal(static_cast<Move>(to << 8 | slot))) first = slot;
        EXPECT_NE(first, m & 15) << c.fen;
    }
    // A move that only a pinned piece could make is no move at all.
    Position pinned("4k3/8/8/8/8/8/8/rN1K4 w - -");
    Move m;
    EXPECT_EQ(pinned.StringStandardToMove("Nd2", &m), -1);
}

// Every move of the real games names the move a legal-move oracle finds for it.
TEST(StandardNotationTest, RealGamesAgreeWithLegalMoves) {
    InitBitBoards();
    int moves = 0;
    for (const auto& g : testutil::RealGames()) {
        Position pos;
        for (const std::string& san : g) {
            Move m = 0;
            ASSERT_EQ(pos.StringStandardToMove(san.c_str(), &m), 0) << san;
            ASSERT_EQ(m, testutil::SanToMove(pos, san)) << san;
            MoveStruct r;
            r.move = m;
            pos.MakeMove(r);
            ++moves;
        }
    }
    EXPECT_GT(moves, 5000);
}
