// Transcripts of book files over the engine's pipes: a PolyGlot book played from in both protocols and
// never written, files that are no book, a book opened during a game, outputs that would destroy the open
// book or cannot be written, and PGN input that is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>

#include "io/transcript.h"
#include "io/uci_transcript.h"

namespace {

const char* const kGnuchessBook = "/usr/share/games/gnuchess/book.bin";
const char* const kOneGame = "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n";

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
bool IsMoveLine(const std::string& s) { return StartsWith(s, "move "); }
const std::string kListing = "   0       0      0        0 (";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string MoveAfter(Transcript& t, const std::string& input, std::vector<std::string>& seen) {
    t.engine().Send(input);
    if (!t.engine().ReadUntil(IsMoveLine, seen, 60000)) return "";
    return seen.back().substr(5);
}

// The moves of a listing line, without their shares.
std::vector<std::string> ListedMoves(const std::string& line) {
    std::vector<std::string> moves;
    if (!StartsWith(line, kListing)) return moves;
    std::istringstream in(line.substr(kListing.size()));
    for (std::string item; std::getline(in, item, ',');) moves.push_back(item.substr(0, item.find(' ')));
    return moves;
}

std::vector<std::string> StartupLines(const std::string& dir) {
    EngineProcess engine(dir);
    std::vector<std::string> lines;
    EXPECT_TRUE(engine.ReadStartup(lines));
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitExit(), 0);
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// The gnuchess book as BOOK_PATH: start-up names its kind; the engine plays its moves from the start, after
// another move order and after setboard; games with results leave the file byte for byte as it was.
TEST(BookFilesTranscriptTest, PolyglotBookIsPlayedAndNeverWritten) {
    if (access(kGnuchessBook, R_OK) != 0) GTEST_SKIP() << "gnuchess-book is not installed";
    const std::string original = ReadFile(kGnuchessBook);
    TempDir d;
    d.Write("gnuchess.bin", original);
    d.Write("kelvane.ini", "BOOK_PATH gnuchess.bin\n");
    EXPECT_TRUE(Contains(StartupLines(d.path()), "Book gnuchess.bin opened (PolyGlot, read-only)"));
    {
        Transcript t("BOOK_PATH " + d.path() + "/gnuchess.bin\n");
        const std::vector<std::string> root = t.Run("new\nbook\n");
        ASSERT_EQ(root.size(), 1u);
        const std::vector<std::string> firsts = ListedMoves(root[0]);
        EXPECT_NE(std::find(firsts.begin(), firsts.end(), "e2e4"), firsts.end()) << root[0];
        EXPECT_NE(std::find(firsts.begin(), firsts.end(), "d2d4"), firsts.end()) << root[0];
        for (int game = 0; game < 3; ++game) {
            std::vector<std::string> seen;
            const std::string move = MoveAfter(t, "new\npost\nwhite\ngo\n", seen);
            EXPECT_NE(std::find(firsts.begin(), firsts.end(), move), firsts.end()) << move;
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_TRUE(StartsWith(seen[0], kListing)) << seen[0];
            t.Run("force\ne7e6\n");
            t.Run(std::string("result ") + (game == 1 ? "0-1" : "1-0") + "\n");
        }
        // Transpositions: 1. Nf3 d5 2. d4 is the book's 1. d4 d5 2. Nf3.
        const std::vector<std::string> transposed = t.Run("new\nforce\ng1f3\nd7d5\nd2d4\nbook\n");
        ASSERT_EQ(transposed.size(), 1u);
        EXPECT_EQ(transposed, t.Run("new\nforce\nd2d4\nd7d5\ng1f3\nbook\n"));
        EXPECT_FALSE(t.Run("setboard rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2\nbook\n").empty());
        EXPECT_EQ(t.Run("chkbook\n"),
                  std::vector<std::string>{"The open book is a PolyGlot book: chkbook checks Kelvane books only"});
        EXPECT_EQ(t.Quit(), 0);
    }
    EXPECT_EQ(ReadFile(d.path() + "/gnuchess.bin"), original);

    // The same book through UCI's BookFile: a book move at once.
    ucitest::UciTranscript u;
    EXPECT_EQ(u.Run("setoption name BookFile value " + d.path() + "/gnuchess.bin\n"),
              std::vector<std::string>{"info string Book " + d.path() + "/gnuchess.bin opened (PolyGlot, read-only)"});
    u.engine().Send("position startpos moves e2e4\ngo wtime 60000 btime 60000\n");
    std::vector<std::string> before;
    const std::string best = u.ReadBestMove(&before);
    EXPECT_TRUE(Contains(before, "info string book move")) << best;
    EXPECT_EQ(u.Quit(), 0);
    EXPECT_EQ(ReadFile(d.path() + "/gnuchess.bin"), original);
}

// A file that is no book of either kind is refused with one line and never written.
TEST(BookFilesTranscriptTest, NeitherKindIsRefused) {
    TempDir d;
    std::mt19937 rng(4);
    std::string random(97 * 16 * 3, 0);
    for (char& c : random) c = static_cast<char>(rng());
    for (const std::string& content : {random, std::string(97, '\0'), std::string()}) {
        d.Write("x.bin", content);
        d.Write("kelvane.ini", "BOOK_PATH x.bin\n");
        const std::vector<std::string> lines = StartupLines(d.path());
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return StartsWith(l, "Can't open book file x.bin"); }), 1);
        EXPECT_TRUE(Contains(lines, "Can't open book file x.bin: neither a Kelvane nor a PolyGlot book"));
        Transcript t("BOOK_PATH " + d.path() + "/x.bin\n");
        t.Run("new\nforce\ne2e4\ne7e5\nresult 1-0\n");
        EXPECT_EQ(t.Quit(), 0);
        EXPECT_EQ(ReadFile(d.path() + "/x.bin"), content);
    }
}

// A book opened during a game follows the game's moves; one opened in a game that left it, or that began
// from a set-up position, stays out of play until "new".
TEST(BookFilesTranscriptTest, BookOpenedDuringAGame) {
    TempDir d;
    d.Write("one.pgn", kOneGame);
    const std::string book = d.path() + "/one.bin";
    {
        Transcript build;
        build.Run("mkbook " + d.path() + "/one.pgn " + book + " 10\n");
    }
    Transcript t;
    const std::string option = "option Book File=" + book + "\n";
    EXPECT_EQ(t.Run("new\nforce\ne2e4\ne7e5\n" + option + "book\n"),
              (std::vector<std::string>{"Book " + book + " opened", kListing + "g1f3 100%)"}));
    std::vector<std::string> seen;
    EXPECT_EQ(MoveAfter(t, "white\ngo\n", seen), "g1f3");
    EXPECT_EQ(t.Run("force\nnew\nforce\nd2d4\nd7d5\nc2c4\n" + option + "book\n"),
              std::vector<std::string>{"Book " + book + " opened"});
    EXPECT_EQ(t.Run("setboard rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1\n" + option + "book\n"),
              std::vector<std::string>{"Book " + book + " opened"});
    // mkbook during a game: the new book follows it as well.
    EXPECT_EQ(t.Run("new\nforce\ne2e4\nmkbook " + d.path() + "/one.pgn " + d.path() + "/two.bin 10\nbook\n"),
              (std::vector<std::string>{"Games processed 0 (errors=0)", "Games processed 1 (errors=0)",
                                        kListing + "e7e5 100%)"}));
    EXPECT_EQ(t.Run("new\nbook\n"), std::vector<std::string>{kListing + "e2e4 100%)"});
    EXPECT_EQ(t.Quit(), 0);
}

// The open book is no output; a failed write is a failure and leaves the open book open; PGN input is
// read from regular files only, so a device or a pipe without a writer returns at once.
TEST(BookFilesTranscriptTest, OutputsAndInputs) {
    Transcript t;
    const std::string dir = t.dir();
    std::ofstream(dir + "/one.pgn") << kOneGame << "[E \"2\"]\n1. d4 d5 *\n";
    ASSERT_EQ(t.Run("mkbook one.pgn book.bin 10\n"),
              (std::vector<std::string>{"Games processed 0 (errors=0)", "Game 1 has no result: skipped",
                                        "Games processed 2 (errors=1)"}));
    const std::string book = ReadFile(dir + "/book.bin");
    const std::vector<std::string> lines = {"e2e4 e7e5 g1f3 b8c6 ", "errors=0 of lines=1"};
    EXPECT_EQ(t.Run("mkbook one.pgn book.bin 10\nchkbook\n"),
              (std::vector<std::string>{"Can't make book file book.bin: it is the open book", lines[0], lines[1]}));
    EXPECT_EQ(t.Run("annotate one.pgn ./book.bin 1 1 1 2\nchkbook\n"),
              (std::vector<std::string>{"Can't open report file ./book.bin: it is the open book", lines[0], lines[1]}));
    if (access("/dev/full", W_OK) == 0) {
        const std::vector<std::string> made = t.Run("mkbook one.pgn /dev/full 10\n");
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back(), "Can't write in book file /dev/full");
        EXPECT_EQ(t.Run("chkbook\n"), lines);
        const std::vector<std::string> annotated = t.Run("annotate one.pgn /dev/full 1 1 1 1\n");
        ASSERT_FALSE(annotated.empty());
        EXPECT_EQ(annotated.back(), "Can't write report file /dev/full");
    }
    EXPECT_EQ(ReadFile(dir + "/book.bin"), book);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(t.Run("mkbook /dev/zero z.bin 10\nmkbook fifo f.bin 10\nannotate fifo r.txt 1 1 1 2\nchkbook\n"),
              (std::vector<std::string>{"Can't open pgn file /dev/zero", "Can't open pgn file fifo",
                                        "Can't open pgn file fifo", lines[0], lines[1]}));
    EXPECT_EQ(t.Quit(), 0);
}

// The second book: a PolyGlot book answers where the own book has no move (after its line ends, or off it),
// while learning goes on in the own book; anything but a PolyGlot book is refused as the second.
TEST(BookFilesTranscriptTest, SecondBook) {
    if (access(kGnuchessBook, R_OK) != 0) GTEST_SKIP() << "gnuchess-book is not installed";
    const std::string original = ReadFile(kGnuchessBook);
    TempDir d;
    d.Write("gnuchess.bin", original);
    d.Write("one.pgn", kOneGame);
    {
        Transcript build;
        build.Run("mkbook " + d.path() + "/one.pgn " + d.path() + "/one.bin 10\n");
    }
    d.Write("kelvane.ini", "BOOK_PATH one.bin\nBOOK_PATH2 gnuchess.bin\n");
    const std::vector<std::string> startup = StartupLines(d.path());
    EXPECT_TRUE(Contains(startup, "Book one.bin opened"));
    EXPECT_TRUE(Contains(startup, "Second book gnuchess.bin opened (PolyGlot, read-only)"));
    const std::string own = ReadFile(d.path() + "/one.bin");
    {
        Transcript t("BOOK_PATH " + d.path() + "/one.bin\nBOOK_PATH2 " + d.path() + "/gnuchess.bin\n");
        EXPECT_EQ(t.Run("new\nbook\n"), std::vector<std::string>{kListing + "e2e4 100%)"});
        // Off the own book at once: the second answers.
        const std::vector<std::string> offBook = t.Run("new\nforce\nd2d4\nbook\n");
        ASSERT_EQ(offBook.size(), 1u);
        const std::vector<std::string> answers = ListedMoves(offBook[0]);
        EXPECT_NE(std::find(answers.begin(), answers.end(), "g8f6"), answers.end()) << offBook[0];
        std::vector<std::string> seen;
        const std::string reply = MoveAfter(t, "post\nblack\ngo\n", seen);
        EXPECT_NE(std::find(answers.begin(), answers.end(), reply), answers.end()) << reply;
        // After the own book's last move.
        const std::vector<std::string> after = t.Run("new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nbook\n");
        ASSERT_EQ(after.size(), 1u);
        const std::vector<std::string> ruyLopez = ListedMoves(after[0]);
        EXPECT_NE(std::find(ruyLopez.begin(), ruyLopez.end(), "f1b5"), ruyLopez.end()) << after[0];
        t.Run("result 1-0\n");
        EXPECT_EQ(t.Quit(), 0);
    }
    EXPECT_NE(ReadFile(d.path() + "/one.bin"), own);
    EXPECT_EQ(ReadFile(d.path() + "/gnuchess.bin"), original);
    d.Write("kelvane.ini", "BOOK_PATH2 one.bin\n");
    EXPECT_TRUE(Contains(StartupLines(d.path()), "Can't open second book file one.bin: not a PolyGlot book"));
    ucitest::UciTranscript u;
    EXPECT_EQ(u.Run("setoption name BookFile2 value " + d.path() + "/gnuchess.bin\n"),
              std::vector<std::string>{"info string Second book " + d.path() + "/gnuchess.bin opened (PolyGlot, read-only)"});
    u.engine().Send("position fen rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1\ngo wtime 60000 btime 60000\n");
    std::vector<std::string> before;
    u.ReadBestMove(&before);
    EXPECT_TRUE(Contains(before, "info string book move"));
    EXPECT_EQ(u.Quit(), 0);
}

// UCI clients set up the initial position by its FEN: that is the start of a game for the book.
TEST(BookFilesTranscriptTest, InitialPositionByFenInUci) {
    TempDir d;
    d.Write("one.pgn", kOneGame);
    {
        Transcript build;
        build.Run("mkbook " + d.path() + "/one.pgn " + d.path() + "/one.bin 10\n");
    }
    ucitest::UciTranscript u("BOOK_PATH " + d.path() + "/one.bin\n");
    u.engine().Send("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4\n"
                    "go wtime 60000 btime 60000\n");
    std::vector<std::string> before;
    EXPECT_EQ(u.ReadBestMove(&before), "bestmove e7e5");
    EXPECT_TRUE(Contains(before, "info string book move"));
    EXPECT_EQ(u.Quit(), 0);
}
