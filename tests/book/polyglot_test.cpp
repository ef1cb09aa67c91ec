// PolyGlot books: the key against the format's published check keys and against polyglot's own books,
// the moves and shares found in the gnuchess book against `polyglot dump-book`, castling, promotions and
// weight 0, and files that are cut short, out of order or random.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "book/book.h"
#include "book/book_util.h"
#include "book/polyglotbook.h"
#include "book/polyglotkey.h"
#include "common/chess_util.h"

using booktest::ReadFile;
using booktest::Scratch;

namespace {

const char* const kPolyglot = "/usr/games/polyglot";
const char* const kGnuchessBook = "/usr/share/games/gnuchess/book.bin";

bool Exists(const char* path) { return access(path, R_OK) == 0; }

Position After(const std::vector<std::string>& moves) {
    Position pos;
    for (const std::string& text : moves) {
        Move m;
        EXPECT_EQ(pos.StringLongToMove(text.c_str(), &m), 0) << text;
        EXPECT_TRUE(pos.IsLegal(m)) << text;
        MoveStruct r;
        r.move = m;
        pos.MakeMove(r);
    }
    return pos;
}

std::string Text(const Position& pos, Move m) {
    char t[8] = "";
    pos.MoveToStringLong(m, t);
    return t;
}

// One entry in the file form: key, move, weight, learn (big-endian).
std::string Entry(uint64_t key, unsigned move, unsigned weight) {
    std::string e(16, 0);
    for (int i = 0; i < 8; ++i) e[i] = static_cast<char>(key >> (56 - 8 * i));
    e[8] = static_cast<char>(move >> 8);
    e[9] = static_cast<char>(move);
    e[10] = static_cast<char>(weight >> 8);
    e[11] = static_cast<char>(weight);
    return e;
}

// The format's move field of a coordinate text (promotion letters n b r q are 1 to 4).
unsigned BookMove(const std::string& text) {
    const unsigned from = (text[1] - '1') * 8 + (text[0] - 'a'), to = (text[3] - '1') * 8 + (text[2] - 'a');
    const unsigned promotion = text.size() > 4 ? static_cast<unsigned>(std::string(" nbrq").find(text[4])) : 0;
    return promotion << 12 | from << 6 | to;
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

class PolyglotTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitBitBoards(); }
};

}  // namespace

// The check keys of the format: the start, a pawn move without and with a capturable en-passant file,
// king moves that drop castling rights, and an en-passant capture that is possible.
TEST_F(PolyglotTest, PublishedCheckKeys) {
    struct Case {
        std::vector<std::string> moves;
        uint64_t key;
    };
    const Case cases[] = {
        {{}, 0x463b96181691fc9cULL},
        {{"e2e4"}, 0x823c9b50fd114196ULL},
        {{"e2e4", "d7d5"}, 0x0756b94461c50fb0ULL},
        {{"e2e4", "d7d5", "e4e5"}, 0x662fafb965db29d4ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22a48b5a8e47ff78ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652a607ca3f242c1ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ULL},
        // This one as polyglot make-book writes it.
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a2"}, 0x742ec75da0e25edcULL},
    };
    for (const Case& c : cases) {
        const Position pos = After(c.moves);
        EXPECT_EQ(polyglot::Key(pos), c.key) << testing::PrintToString(c.moves);
    }
    // The key is the position's: a FEN of the same position gives it, whatever the move order.
    EXPECT_EQ(polyglot::Key(Position("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2")),
              0x662fafb965db29d4ULL);
    EXPECT_EQ(polyglot::Key(After({"g1f3", "g8f6", "f3g1", "f6g8"})), 0x463b96181691fc9cULL);
}

// polyglot's own book of random games holds each position under the key computed here.
TEST_F(PolyglotTest, KeysOfRandomGamesAgreeWithPolyglot) {
    if (!Exists(kPolyglot)) GTEST_SKIP() << "polyglot is not installed";
    Scratch s;
    std::mt19937 rng(5);
    std::ostringstream pgn;
    // For every key, the moves played from it (a move field each).
    std::map<uint64_t, std::vector<unsigned>> expected;
    for (int g = 0; g < 60; ++g) {
        Position pos;
        pgn << "[Event \"" << g << "\"]\n\n";
        for (int ply = 0; ply < 160; ++ply) {
            const std::vector<Move> legal = testutil::LegalMoves(pos);
            if (legal.empty()) break;
            const Move m = legal[rng() % legal.size()];
            std::string text = Text(pos, m);
            const int low = MoveLow(m);
            std::string field = text;
            if (IsCastling(low)) {
                field = text.substr(0, 2) + (IsKingsideCastling(low) ? "h" : "a") + text.substr(3, 1);
                text = IsKingsideCastling(low) ? "O-O" : "O-O-O";
            }
            if (IsPromotion(low)) text = text.substr(0, 4) + "=" + static_cast<char>(std::toupper(text[4]));
            if (ply % 2 == 0) pgn << ply / 2 + 1 << ". ";
            pgn << text << " ";
            expected[polyglot::Key(pos)].push_back(BookMove(field));
            MoveStruct r;
            r.move = m;
            pos.MakeMove(r);
        }
        pgn << "*\n\n";
    }
    const std::string in = s.Write("random.pgn", pgn.str());
    const std::string out = s.Path("random.bin");
    Shell(std::string(kPolyglot) + " make-book -pgn " + in + " -bin " + out + " -min-game 1 -max-ply 1000 2>&1");
    const std::string bytes = ReadFile(out);
    ASSERT_GT(bytes.size(), 0u);
    ASSERT_EQ(bytes.size() % 16, 0u);
    size_t found = 0;
    for (size_t i = 0; i < bytes.size(); i += 16) {
        uint64_t key = 0;
        for (int b = 0; b < 8; ++b) key = key << 8 | static_cast<unsigned char>(bytes[i + b]);
        const unsigned move = static_cast<unsigned char>(bytes[i + 8]) << 8 | static_cast<unsigned char>(bytes[i + 9]);
        auto it = expected.find(key);
        ASSERT_NE(it, expected.end()) << "entry " << i / 16 << " has a key no position of the games has";
        EXPECT_NE(std::find(it->second.begin(), it->second.end(), move), it->second.end()) << i / 16;
        ++found;
    }
    EXPECT_GT(found, 5000u);
}

// Every line that dump-book lists for either colour is found move by move, each move with the share
// dump-book gives it, in the book as this engine reads it.
TEST_F(PolyglotTest, GnuchessBookAgainstDumpBook) {
    if (!Exists(kPolyglot) || !Exists(kGnuchessBook)) GTEST_SKIP() << "polyglot or gnuchess-book is not installed";
    Book b;
    ASSERT_EQ(b.Open(kGnuchessBook), 0);
    ASSERT_TRUE(b.polyglot.IsOpen());
    EXPECT_EQ(b.file, nullptr);
    Scratch s;
    int checked = 0, castles = 0;
    for (const char* colour : {"white", "black"}) {
        const std::string dump = s.Path(std::string(colour) + ".txt");
        Shell(std::string(kPolyglot) + " dump-book -bin " + kGnuchessBook + " -color " + colour + " -out " + dump +
            " >/dev/null 2>&1");
        std::ifstream in(dump);
        std::string line;
        std::getline(in, line);  // the heading
        int lines = 0;
        while (std::getline(in, line) && lines < 4000) {
            ++lines;
            // Notes in braces without a share ("{trans: line=3, ply=7}") are no moves.
            for (size_t open; (open = line.find("{t")) != std::string::npos || (open = line.find("{c")) != std::string::npos;)
                line.erase(open, line.find('}', open) - open + 1);
            std::istringstream words(line.substr(line.find(':') + 1));
            Position pos;
            for (std::string w; words >> w;) {
                if (w.back() == '.') continue;
                int share = -1;
                const size_t brace = w.find('{');
                if (brace != std::string::npos) {
                    share = std::atoi(w.c_str() + brace + 1);
                    w = w.substr(0, brace);
                }
                Move m;
                ASSERT_EQ(pos.StringStandardToMove(w.c_str(), &m), 0) << w << " in " << line;
                if (share >= 0) {
                    PolyglotBook::Choice choices[PolyglotBook::MAX_CHOICES];
                    const int n = b.polyglot.Moves(pos, choices);
                    unsigned long sum = 0;
                    int at = -1;
                    for (int i = 0; i < n; ++i) {
                        sum += choices[i].weight;
                        if (choices[i].move == m) at = i;
                    }
                    ASSERT_GE(at, 0) << w << " in " << line;
                    char shown[16];
                    std::snprintf(shown, sizeof shown, "%.0f", choices[at].weight * 100.0 / static_cast<double>(sum));
                    EXPECT_EQ(std::atoi(shown), share) << w << " in " << line;
                    if (w[0] == 'O') ++castles;
                    ++checked;
                }
                MoveStruct r;
                r.move = m;
                pos.MakeMove(r);
            }
        }
    }
    EXPECT_GT(checked, 20000);
    EXPECT_GT(castles, 100);
}

// Castling written king-takes-rook, the four promotions, a move that is not legal in the position, and
// a move of weight 0, which is listed and never played.
TEST_F(PolyglotTest, DecodingAndChoice) {
    Scratch s;
    const Position castling("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    const Position promotion("8/P6k/8/8/8/8/8/K7 w - - 0 1");
    const Position start;
    std::vector<std::string> entries = {
        Entry(polyglot::Key(castling), BookMove("e1h1"), 10), Entry(polyglot::Key(castling), BookMove("e1a1"), 30),
        Entry(polyglot::Key(promotion), BookMove("a7a8q"), 1), Entry(polyglot::Key(promotion), BookMove("a7a8n"), 1),
        Entry(polyglot::Key(promotion), BookMove("a7a8r"), 1), Entry(polyglot::Key(promotion), BookMove("a7a8b"), 1),
        // e2e5 cannot be played; b1c3 has weight 0.
        Entry(polyglot::Key(start), BookMove("e2e5"), 50), Entry(polyglot::Key(start), BookMove("b1c3"), 0),
        Entry(polyglot::Key(start), BookMove("g1f3"), 7),
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::string& a, const std::string& b) { return std::memcmp(a.data(), b.data(), 8) < 0; });
    std::string file;
    for (const std::string& e : entries) file += e;
    const std::string path = s.Write("small.bin", file);
    Book b;
    ASSERT_EQ(b.Open(path.c_str()), 0);
    ASSERT_TRUE(b.polyglot.IsOpen());
    testing::internal::CaptureStdout();
    b.PrintMoves(castling);
    b.PrintMoves(promotion);
    b.PrintMoves(start);
    b.PrintMoves(After({"e2e4"}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "   0       0      0        0 (e1g1 25%,e1c1 75%)\n"
              "   0       0      0        0 (a7a8q 25%,a7a8n 25%,a7a8r 25%,a7a8b 25%)\n"
              "   0       0      0        0 (b1c3 0%,g1f3 100%)\n");
    std::srand(1);
    std::map<std::string, int> played;
    for (int i = 0; i < 400; ++i) {
        Move m = NOMOVE;
        ASSERT_EQ(b.GetNextMove(m, start), 1);
        ++played[Text(start, m)];
        ASSERT_EQ(b.GetNextMove(m, castling), 1);
        ++played[Text(castling, m)];
    }
    EXPECT_EQ(played["g1f3"], 400);
    EXPECT_GT(played["e1c1"], 240);
    EXPECT_GT(played["e1g1"], 60);
    Move m = NOMOVE;
    EXPECT_EQ(b.GetNextMove(m, After({"e2e4"})), 0);
    // Nothing of the own format applies: no check, no learning, nothing written.
    testing::internal::CaptureStdout();
    b.CheckBook();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The open book is a PolyGlot book: chkbook checks Kelvane books only\n");
    EXPECT_EQ(b.InsertGame(booktest::Codes({"e2e4", "e7e5"}).data(), 1, 24), -1);
    EXPECT_EQ(ReadFile(path), file);
    EXPECT_STREQ(b.OpenMessage(0, "small.bin"), "Book small.bin opened (PolyGlot, read-only)");
}

// A PolyGlot file cut short, with two entries swapped, or random bytes is refused with one line; a file
// cut at a whole entry is still a book.
TEST_F(PolyglotTest, DamagedFiles) {
    if (!Exists(kGnuchessBook)) GTEST_SKIP() << "gnuchess-book is not installed";
    Scratch s;
    const std::string whole = ReadFile(kGnuchessBook);
    std::string swapped = whole;
    std::swap_ranges(swapped.begin() + 16 * 1000, swapped.begin() + 16 * 1001, swapped.begin() + 16 * 90000);
    std::mt19937 rng(9);
    std::string random(16 * 5000, 0);
    for (char& c : random) c = static_cast<char>(rng());
    struct Case {
        const char* name;
        std::string content;
        int status;
    };
    const Case cases[] = {
        {"cut inside an entry", whole.substr(0, 16 * 5000 + 7), -2},
        {"cut at an entry", whole.substr(0, 16 * 5000), 0},
        {"two entries swapped", swapped, -2},
        {"random", random, -2},
        {"zeros", std::string(16 * 10, 0), -2},
    };
    for (const Case& c : cases) {
        const std::string p = s.Write("d.bin", c.content);
        Book b;
        EXPECT_EQ(b.Open(p.c_str()), c.status) << c.name;
        EXPECT_EQ(b.IsOpen(), c.status == 0) << c.name;
        if (c.status != 0) {
            EXPECT_STREQ(b.OpenMessage(c.status, "d.bin"), "Can't open book file d.bin: neither a Kelvane nor a PolyGlot book");
        }
        Position pos;
        Move m = NOMOVE;
        for (int ply = 0; ply < 30 && b.GetNextMove(m, pos); ++ply) {
            ASSERT_TRUE(pos.IsLegal(m)) << c.name;
            MoveStruct r;
            r.move = m;
            pos.MakeMove(r);
        }
        EXPECT_EQ(ReadFile(p), c.content) << c.name;
    }
}
