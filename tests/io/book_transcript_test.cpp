// Transcripts of the book commands over the engine's pipes: building and checking books from real PGN,
// book play with BOOK_PATH, learning from result lines, damaged and foreign books, and annotation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "board/bitboard.h"
#include "board/position.h"
#include "io/transcript.h"

namespace {

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
bool IsMoveLine(const std::string& s) { return StartsWith(s, "move "); }
bool IsBookListing(const std::string& s) { return StartsWith(s, "   0       0      0        0 ("); }
// A thinking line starts with its depth, 1 or more.
bool IsThinkingLine(const std::string& s) {
    int depth = 0;
    return std::sscanf(s.c_str(), "%d", &depth) == 1 && depth > 0;
}

std::string Shared(const std::string& name) { return std::string(KELVANE_DATA_DIR) + "/" + name; }
std::string Own(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "pgn" / name).string();
}
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The games of pgn-extract's coordinate output, as move lists in lower case.
std::vector<std::vector<std::string>> UciGames(const std::string& path) {
    std::vector<std::vector<std::string>> games;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '[') continue;
        std::istringstream ss(line);
        std::vector<std::string> moves;
        for (std::string tok; ss >> tok;) {
            if (tok == "1-0" || tok == "0-1" || tok == "1/2-1/2" || tok == "*") break;
            for (char& c : tok) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            moves.push_back(tok);
        }
        games.push_back(moves);
    }
    return games;
}

// The move lines of "go"/an opponent's move until the engine's "move" line, with the move.
std::string MoveAfter(Transcript& t, const std::string& input, std::vector<std::string>& seen) {
    t.engine().Send(input);
    if (!t.engine().ReadUntil(IsMoveLine, seen, 60000)) return "";
    return seen.back().substr(5);
}

const char* const kOneGame = "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n";

// Builds dir/book.bin from the one game above with the engine's mkbook; its path.
std::string OneGameBook(const TempDir& dir) {
    dir.Write("one.pgn", kOneGame);
    Transcript build;
    build.Run("mkbook " + dir.path() + "/one.pgn " + dir.path() + "/book.bin 10\n");
    return dir.path() + "/book.bin";
}

}  // namespace

TEST(BookTranscriptTest, BuildAndCheck) {
    Transcript t;
    std::ofstream(t.dir() + "/one.pgn") << kOneGame;
    EXPECT_EQ(t.Run("chkbook\n"), std::vector<std::string>{"Book not open!"});
    EXPECT_EQ(t.Run("mkbook one.pgn one.bin 2\nchkbook\n"),
              (std::vector<std::string>{"Games processed 0 (errors=0)", "Games processed 1 (errors=0)", "e2e4 e7e5 ",
                                        "errors=0 of lines=1"}));
    EXPECT_EQ(ReadFile(t.dir() + "/one.bin").size(), 2u * 97);
    // Depth 0: every game read and counted, nothing inserted.
    EXPECT_EQ(t.Run("mkbook one.pgn zero.bin 0\nchkbook\n"),
              (std::vector<std::string>{"Games processed 0 (errors=0)", "Games processed 1 (errors=0)",
                                        "errors=0 of lines=0"}));
    EXPECT_EQ(ReadFile(t.dir() + "/zero.bin").size(), 97u);
    // The third game cannot be read: reported as game 2 and counted.
    std::ofstream(t.dir() + "/three.pgn") << kOneGame << "[E \"2\"]\n1. d4 d5 0-1\n[E \"3\"]\n1. d4 Ke7 1-0\n"
                                          << "[E \"4\"]\n1. c4 c5 1/2-1/2\n";
    EXPECT_EQ(t.Run("mkbook three.pgn three.bin 10\nchkbook\n"),
              (std::vector<std::string>{"Games processed 0 (errors=0)", "Error reading game 2",
                                        "Games processed 4 (errors=1)", "e2e4 e7e5 g1f3 b8c6 ", "d2d4 d7d5 ",
                                        "c2c4 c7c5 ", "errors=0 of lines=3"}));
    // Files that cannot be used.
    EXPECT_EQ(t.Run("mkbook none.pgn x.bin 10\n"), std::vector<std::string>{"Can't open pgn file none.pgn"});
    // A book that cannot be made keeps the open book open.
    EXPECT_EQ(t.Run("mkbook one.pgn /nonexistent/x.bin 10\nchkbook\n"),
              (std::vector<std::string>{"Can't open book file /nonexistent/x.bin", "e2e4 e7e5 g1f3 b8c6 ",
                                        "d2d4 d7d5 ", "c2c4 c7c5 ", "errors=0 of lines=3"}));
    // An output that names the input file is refused and the games stay as they were.
    EXPECT_EQ(t.Run("mkbook one.pgn ./one.pgn 10\n"),
              std::vector<std::string>{"Can't make book file ./one.pgn: it is the pgn file"});
    EXPECT_EQ(ReadFile(t.dir() + "/one.pgn"), kOneGame);
    EXPECT_EQ(t.Quit(), 0);
}

// xboard's own files are rejected game by game (comments between the moves); the cleaned games build a
// book whose every line is the opening of one of them, as pgn-extract reads them.
TEST(BookTranscriptTest, RealGames) {
    Transcript t;
    std::vector<std::string> out = t.Run("mkbook " + Shared("games/xboard-matches.pgn") + " raw.bin 20\nchkbook\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[out.size() - 2], "Games processed 60 (errors=60)");
    EXPECT_EQ(out.back(), "errors=0 of lines=0");

    out = t.Run("mkbook " + Shared("games/xboard-matches-clean.pgn") + " clean.bin 20\n");
    const std::vector<std::string> progress = {
        "Games processed 0 (errors=0)",  "Games processed 10 (errors=0)", "Games processed 20 (errors=0)",
        "Games processed 30 (errors=0)", "Games processed 40 (errors=0)", "Games processed 50 (errors=0)",
        "Games processed 60 (errors=0)"};
    EXPECT_EQ(out, progress);
    out = t.Run("chkbook\n");
    ASSERT_FALSE(out.empty());
    const auto games = UciGames(Own("xboard-matches-clean.uci"));
    ASSERT_EQ(games.size(), 60u);
    int lines = 0;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        ++lines;
        std::istringstream ss(out[i]);
        std::vector<std::string> moves;
        for (std::string m; ss >> m;) moves.push_back(m);
        bool found = false;
        for (const auto& g : games) {
            const size_t n = std::min<size_t>(g.size(), 20);
            if (moves.size() == n && std::equal(moves.begin(), moves.end(), g.begin())) found = true;
        }
        EXPECT_TRUE(found) << out[i];
    }
    EXPECT_EQ(out.back(), "errors=0 of lines=" + std::to_string(lines));
    EXPECT_GE(lines, 50);
    EXPECT_EQ(t.Quit(), 0);
}

TEST(BookTranscriptTest, PlayFromTheBook) {
    TempDir source;
    Transcript t("BOOK_PATH " + OneGameBook(source) + "\n");
    t.Run("sd 4\n");
    std::vector<std::string> seen;
    // The engine plays White from the book: its listing, the move, no thinking.
    EXPECT_EQ(MoveAfter(t, "new\nwhite\ngo\n", seen), "e2e4");
    EXPECT_EQ(seen, (std::vector<std::string>{"   0       0      0        0 (e2e4 100%)", "move e2e4"}));
    seen.clear();
    EXPECT_EQ(MoveAfter(t, "e7e5\n", seen), "g1f3");
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(IsBookListing(seen[0])) << seen[0];
    // The book's last move was followed; now the engine thinks.
    seen.clear();
    const std::string third = MoveAfter(t, "b8c6\n", seen);
    EXPECT_FALSE(third.empty());
    for (const std::string& l : seen) EXPECT_FALSE(IsBookListing(l)) << l;
    EXPECT_TRUE(t.Run("book\n").empty());
    // An opponent's move the book does not know leaves it at once.
    seen.clear();
    t.Run("new\n");
    EXPECT_EQ(t.Run("book\n"), std::vector<std::string>{"   0       0      0        0 (e2e4 100%)"});
    const std::string reply = MoveAfter(t, "d2d4\n", seen);
    EXPECT_FALSE(reply.empty());
    for (const std::string& l : seen) EXPECT_FALSE(IsBookListing(l)) << l;
    // nopost: book moves without the listing; setboard of the initial position starts a game in the book,
    // of any other position never.
    seen.clear();
    EXPECT_EQ(MoveAfter(t, "new\nnopost\nwhite\ngo\n", seen), "e2e4");
    EXPECT_EQ(seen, std::vector<std::string>{"move e2e4"});
    seen.clear();
    t.Run("post\n");
    EXPECT_EQ(MoveAfter(t, "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nwhite\ngo\n", seen), "e2e4");
    EXPECT_EQ(seen, (std::vector<std::string>{"   0       0      0        0 (e2e4 100%)", "move e2e4"}));
    seen.clear();
    const std::string fromSetup = MoveAfter(t, "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\nblack\ngo\n", seen);
    for (const std::string& l : seen) EXPECT_FALSE(IsBookListing(l)) << l;
    EXPECT_FALSE(fromSetup.empty());
    EXPECT_EQ(t.Quit(), 0);
}

TEST(BookTranscriptTest, LearningFromResults) {
    TempDir d;
    const std::string book = OneGameBook(d);
    struct Case {
        const char* name;
        std::string ini, lines;
        bool learned;
    };
    const Case cases[] = {
        {"no ratings", "", "new\nforce\nd2d4\nd7d5\nresult 1-0 {White mates}\n", true},
        {"engine White beats a stronger opponent", "", "new\nrating 2400 2600\nforce\ne2e4\nc7c5\nwhite\nresult 1-0\n", true},
        {"engine White loses to a stronger opponent", "", "new\nrating 2400 2600\nforce\nd2d4\nd7d5\nwhite\nresult 0-1\n",
         false},
        {"draw as Black against a weaker opponent", "", "new\nrating 2600 2400\nforce\nd2d4\nblack\nresult 1/2-1/2\n", false},
        {"unfinished", "", "new\nforce\nd2d4\nresult *\n", false},
        {"game from the initial position set up", "",
         "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nforce\nd2d4\nresult 1-0\n", true},
        {"set-up game", "", "setboard rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1\nforce\nd7d5\nresult 1-0\n",
         false},
        {"learning off", "BOOKLEARNING 0\n", "new\nforce\nd2d4\nresult 1-0\n", false},
    };
    for (const Case& c : cases) {
        const std::string before = ReadFile(book);
        {
            Transcript t(c.ini + "BOOK_PATH " + book + "\n");
            t.Run(c.lines);
            // The learning is in the file as soon as the result line is answered, whatever happens next.
            EXPECT_EQ(ReadFile(book) != before, c.learned) << c.name;
            t.engine().Signal(SIGKILL);
        }
        const std::string after = ReadFile(book);
        EXPECT_EQ(after != before, c.learned) << c.name;
    }
    // The learned lines are in the book next to the built one.
    Transcript check("BOOK_PATH " + book + "\n");
    const std::vector<std::string> out = check.Run("chkbook\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "errors=0 of lines=3");
    EXPECT_EQ(check.Quit(), 0);
}

// The end of a match as xboard ends it: the result, force, ping and quit at once, then SIGTERM straight away
// unless the engine declined the signal with "sigterm=0" among its features. The last game's result must be
// learned all the same, and the engine must end by itself.
TEST(BookTranscriptTest, LearningFromTheLastGameOfAMatch) {
    TempDir d;
    const std::string book = OneGameBook(d);
    for (const char* result : {"1-0 {White mates}", "0-1 {Black mates}", "1/2-1/2 {Draw agreed}"}) {
        const std::string before = ReadFile(book);
        Transcript t("BOOK_PATH " + book + "\n");
        t.engine().Send("protover 2\nping 1\n");
        std::vector<std::string> features;
        ASSERT_TRUE(t.engine().ReadUntilLine("pong 1", features, 10000));
        bool declined = false;
        for (const std::string& line : features)
            if (line.rfind("feature ", 0) == 0 && (" " + line + " ").find(" sigterm=0 ") != std::string::npos)
                declined = true;
        t.Run("new\nforce\nd2d4\nd7d5\n");
        t.engine().Send(std::string("result ") + result + "\nforce\nping 4\nquit\n");
        if (!declined) t.engine().Signal(SIGTERM);
        EXPECT_EQ(t.engine().WaitExit(), 0) << result;
        EXPECT_TRUE(ReadFile(book) != before) << "nothing learned from " << result;
    }
}

// Damaged and foreign book files: the engine starts, plays legal moves and keeps answering.
TEST(BookTranscriptTest, DamagedAndForeignBooks) {
    InitBitBoards();
    std::mt19937 rng(7);
    std::string random(97 * 50, 0);
    for (char& c : random) c = static_cast<char>(rng());
    // A root whose moves cannot be played in the start position (a pawn to a far square, no piece at all),
    // and an entry that is not even a move.
    std::string foreign(2 * 97, 0);
    foreign[0] = 3;
    const int codes[3] = {0x280C, 0x1C1F, 0x00FF};
    for (int k = 0; k < 3; ++k) {
        foreign[1 + 12 * k] = static_cast<char>(codes[k] & 0xFF);
        foreign[2 + 12 * k] = static_cast<char>(codes[k] >> 8);
        foreign[5 + 12 * k] = 97;
        foreign[9 + 12 * k] = 100;
    }
    // After e2e4 a Black entry that is a White piece's code.
    std::string blackSide(2 * 97, 0);
    blackSide[0] = 1;
    blackSide[1] = 0x0C;
    blackSide[2] = 0x1C;
    blackSide[5] = 97;
    blackSide[97] = 1;
    blackSide[98] = 0x06;  // slot 6 (a rook) to a1
    blackSide[99] = 0x00;
    for (int k = 0; k < 8; ++k)
        for (int b = 5; b <= 8; ++b) blackSide[97 + b + 12 * k] = static_cast<char>(0xFF);
    const std::vector<std::pair<std::string, std::string>> books = {
        {"empty", ""}, {"truncated", std::string(50, 1)}, {"zero-filled", std::string(97 * 4, 0)},
        {"random", random}, {"foreign", foreign}, {"black side", blackSide},
    };
    for (const auto& [name, content] : books) {
        TempDir d;
        d.Write("b.bin", content);
        Transcript t("BOOK_PATH b.bin\n");
        t.Run("sd 4\n");
        std::vector<std::string> seen;
        for (const char* side : {"white\ngo\n", "e2e4\n"}) {
            seen.clear();
            const std::string input = std::string("new\n") + side;
            const std::string move = MoveAfter(t, input, seen);
            ASSERT_FALSE(move.empty()) << name;
            // The move is legal in its position.
            Position pos;
            if (side[0] == 'e') {
                MoveStruct r;
                r.move = pos.LegalMoveFromText("e2e4");
                pos.MakeMove(r);
            }
            EXPECT_NE(pos.LegalMoveFromText(move.c_str()), NOMOVE) << name << " " << move;
        }
        const std::vector<std::string> diagram = t.Run("print\n");
        EXPECT_EQ(diagram.size(), kDiagramLines) << name;
        EXPECT_FALSE(t.Run("chkbook\n").empty()) << name;
        EXPECT_EQ(t.Quit(), 0) << name;
    }
    // A directory is no book.
    TempDir d;
    std::filesystem::create_directory(d.path() + "/dir.bin");
    d.Write("kelvane.ini", "BOOK_PATH dir.bin\n");
    EngineProcess engine(d.path());
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadStartup(lines));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Can't open book file dir.bin"), lines.end());
}

TEST(BookTranscriptTest, Annotate) {
    Transcript t;
    std::ofstream(t.dir() + "/g.pgn") << kOneGame << "[E \"2\"]\n1. e4 {a comment} e5 1-0\n"
                                      << "[E \"3\"]\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 0-1\n";
    EXPECT_EQ(t.Run("annotate g.pgn r.txt 1 3 1 3\n", 120000),
              (std::vector<std::string>{"Game 1", "Game 2", "Done (errors=1)!"}));
    std::istringstream report(ReadFile(t.dir() + "/r.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(report, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Game 1:");
    EXPECT_EQ(lines[5], "Game 2:");
    const char* played[8] = {"e2e4", "e7e5", "g1f3", "b8c6", "d2d4", "d7d5", "c2c4", "e7e6"};
    for (int i = 0; i < 8; ++i) {
        const std::string& l = lines[i < 4 ? 1 + i : 2 + i];
        char number[8], move[8], engine[8];
        int score;
        ASSERT_EQ(std::sscanf(l.c_str(), "%7[ 0-9]. %7s (%d %7[a-h1-8qrbn])", number, move, &score, engine), 4) << l;
        EXPECT_EQ(std::atoi(number), i % 4 / 2 + 1) << l;
        EXPECT_STREQ(move, played[i]) << l;
        EXPECT_EQ(l.size(), 25u) << l;  // "%3d.%6s (%5d %6s)"
    }
    // Listing only, and headings only.
    t.Run("annotate g.pgn r.txt 1 3 2 2\n", 60000);
    EXPECT_EQ(ReadFile(t.dir() + "/r.txt"),
              "Game 1:\n  1.  e2e4 ()\n  1.  e7e5 ()\nGame 2:\n  1.  d2d4 ()\n  1.  d7d5 ()\n");
    t.Run("annotate g.pgn r.txt 1 3 1 1\n", 60000);
    EXPECT_EQ(ReadFile(t.dir() + "/r.txt"), "Game 1:\nGame 2:\n");
    t.Run("annotate g.pgn r.txt 1 3 5 5\n", 60000);
    EXPECT_EQ(ReadFile(t.dir() + "/r.txt"),
              "Game 1:\n  1.  e2e4 ()\n  1.  e7e5 ()\n  2.  g1f3 ()\n  2.  b8c6 ()\nGame 2:\n  1.  d2d4 ()\n  1.  d7d5 ()\n"
              "  2.  c2c4 ()\n  2.  e7e6 ()\n  3.  b1c3 ()\n  3.  g8f6 ()\n");
    // Files that cannot be used; a report that would overwrite the games is refused.
    EXPECT_EQ(t.Run("annotate none.pgn r.txt 1 3 1 3\n"), std::vector<std::string>{"Can't open pgn file none.pgn"});
    EXPECT_EQ(t.Run("annotate g.pgn /nonexistent/r.txt 1 3 1 3\n"),
              std::vector<std::string>{"Can't open report file /nonexistent/r.txt"});
    const std::string games = ReadFile(t.dir() + "/g.pgn");
    EXPECT_EQ(t.Run("annotate g.pgn ./g.pgn 1 3 1 3\n"),
              std::vector<std::string>{"Can't open report file ./g.pgn: it is the pgn file"});
    EXPECT_EQ(ReadFile(t.dir() + "/g.pgn"), games);
    // Thinking output stays off after the command.
    std::vector<std::string> seen;
    t.engine().Send("new\nwhite\nsd 5\ngo\n");
    ASSERT_TRUE(t.engine().ReadUntil(IsMoveLine, seen, 60000));
    for (const std::string& l : seen) EXPECT_FALSE(IsThinkingLine(l)) << l;
    EXPECT_EQ(t.Quit(), 0);
}

// Run as a batch job, with "quit" right behind the command in the input: every analysed line still gets the
// engine's move, and the engine quits once the report is written.
TEST(BookTranscriptTest, AnnotateWithQuitBehind) {
    Transcript t;
    std::ofstream(t.dir() + "/g.pgn") << kOneGame;
    t.engine().Send("annotate g.pgn r.txt 1 3 1 3\nquit\n");
    EXPECT_EQ(t.engine().WaitExit(120000), 0);
    std::istringstream report(ReadFile(t.dir() + "/r.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(report, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 1; i < lines.size(); ++i) {
        char move[8], engine[8];
        int score;
        EXPECT_EQ(std::sscanf(lines[i].c_str(), "%*d. %7s (%d %7[a-h1-8qrbn])", move, &score, engine), 3) << lines[i];
    }
}

// An analysed position in the book gets the book's move and the score 0.
TEST(BookTranscriptTest, AnnotateInBook) {
    TempDir d;
    Transcript t("BOOK_PATH " + OneGameBook(d) + "\n");
    std::ofstream(t.dir() + "/g.pgn") << kOneGame;
    EXPECT_EQ(t.Run("annotate g.pgn r.txt 1 3 1 2\n", 60000), (std::vector<std::string>{"Game 1", "Done (errors=0)!"}));
    EXPECT_EQ(ReadFile(t.dir() + "/r.txt"), "Game 1:\n  1.  e2e4 (    0   e2e4)\n  1.  e7e5 (    0   e7e5)\n");
    EXPECT_EQ(t.Quit(), 0);
}
