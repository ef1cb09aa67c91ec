// Book benchmark: mkbook speed (games per second) and book size for a PGN file (the cleaned real games, or
// the file named on the command line) beside polyglot make-book on the same games, chkbook's time on that
// book, and the engine's book-move latency: the opponent's move played and the engine's book answer chosen,
// checked and played, in microseconds. Then PolyGlot books: the time to open a 30 MB book (the gnuchess
// book with sorted filler entries) and the book-move latency in it.
// Usage: bench_book [pgn file] [depth]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "book/book.h"
#include "book/pgnreader.h"
#include "eval/pawnhashtable.h"
#include "game/game.h"
#include "io/inout.h"
#include "search/hashtable.h"

namespace {

const char* const kPolyglot = "/usr/games/polyglot";
const char* const kGnuchessBook = "/usr/share/games/gnuchess/book.bin";

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs f with standard output sent to /dev/null (the book commands print a line per game or line).
template <class F>
void Quiet(F f) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
}

int CountGames(const std::string& pgn) {
    FILE* f = std::fopen(pgn.c_str(), "rt");
    if (!f) return -1;
    Move moves[Book::BUILD_BUFFER];
    int games = 0;
    while (PgnReader::ReadGame(f, moves, Book::BUILD_BUFFER) != -1) ++games;
    std::fclose(f);
    return games;
}

// Prints the spread of the answer times (microseconds) of a latency run.
void PrintAnswers(const char* name, std::vector<double>& answers) {
    std::sort(answers.begin(), answers.end());
    if (!answers.empty())
        std::printf("%s: %zu answers, median %.1f us, 99th percentile %.1f us, slowest %.1f us\n", name,
                    answers.size(), answers[answers.size() / 2], answers[answers.size() * 99 / 100], answers.back());
}

// The book-move latency along the book's own lines, with the book already open.
void Latency(Game& game, const char* name) {
    std::vector<double> answers;
    std::srand(1);
    for (int g = 0; g < 500; ++g) {
        game.NewGame(nullptr);
        Move move;
        while (game.ply < 30) {
            if (!book.GetNextMove(move, game.position) || !game.IsLegalMove(move)) break;
            const auto t = std::chrono::steady_clock::now();
            game.PlayMove(move);
            // Only positions the book answers are timed (a position it does not know would start a search).
            Move probe;
            if (!book.GetNextMove(probe, game.position)) break;
            Move answer = NOMOVE;
            game.GetMove(answer, 1000, 64);
            if (!game.bookAnswer) break;
            game.PlayMove(answer);
            answers.push_back(Seconds(t) * 1e6);
        }
    }
    PrintAnswers(name, answers);
}

// A PolyGlot book of 30 MB: the gnuchess book's entries and filler entries of random keys, all sorted.
void PolyglotFigures(Game& game, const std::string& bigPath) {
    book.Close();
    if (book.Open(kGnuchessBook) != 0) return;
    Latency(game, "PolyGlot book answer (gnuchess book, 2.9 MB)");
    book.Close();
    FILE* in = std::fopen(kGnuchessBook, "rb");
    if (!in) return;
    std::vector<unsigned char> bytes;
    unsigned char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(in);
    std::mt19937_64 rng(1);
    const size_t target = 30u << 20;
    while (bytes.size() + 16 <= target) {
        unsigned char e[16] = {};
        const uint64_t key = rng();
        for (int i = 0; i < 8; ++i) e[i] = static_cast<unsigned char>(key >> (56 - 8 * i));
        e[8] = 0x03;  // e2e4
        e[9] = 0x1c;
        e[11] = 1;
        bytes.insert(bytes.end(), e, e + 16);
    }
    std::vector<size_t> order(bytes.size() / 16);
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return std::memcmp(&bytes[16 * a], &bytes[16 * b], 8) < 0; });
    FILE* out = std::fopen(bigPath.c_str(), "wb");
    if (!out) return;
    for (size_t i : order) std::fwrite(&bytes[16 * i], 1, 16, out);
    std::fclose(out);
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
        book.Close();
        if (book.Open(bigPath.c_str()) != 0) return;
        ++runs;
    } while (Seconds(start) < 1.0);
    std::printf("PolyGlot book of %zu bytes (%zu entries): opened in %.1f ms (file in the page cache)\n",
                bytes.size(), order.size(), Seconds(start) / runs * 1000);
    Latency(game, "PolyGlot book answer (30 MB book)");
    book.Close();
    std::remove(bigPath.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string pgn = argc > 1 ? argv[1] : std::string(KELVANE_DATA_DIR) + "/games/xboard-matches-clean.pgn";
    const int depth = argc > 2 ? std::atoi(argv[2]) : 20;
    InitBitBoards();
    const int games = CountGames(pgn);
    if (games < 0) {
        std::printf("cannot read %s\n", pgn.c_str());
        return 1;
    }
    char dir[] = "/tmp/kelvane-bench-book-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string bookPath = std::string(dir) + "/bench.bin";

    // mkbook, repeated for at least a second.
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
        // The book built last time is open, and the open book is never an output.
        book.Close();
        Quiet([&] { book.CreateBook(pgn.c_str(), bookPath.c_str(), depth); });
        ++runs;
    } while (Seconds(start) < 1.0);
    const double build = Seconds(start) / runs;
    std::FILE* f = std::fopen(bookPath.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    std::printf("mkbook: %d games, depth %d: %.3f s, %.0f games/s; book %ld bytes (%ld nodes)\n", games, depth, build,
                games / build, size, size / Book::NODE_SIZE);
    if (access(kPolyglot, X_OK) == 0) {
        const std::string out = std::string(dir) + "/polyglot.bin";
        const std::string command = std::string(kPolyglot) + " make-book -pgn " + pgn + " -bin " + out +
                                    " -max-ply " + std::to_string(depth) + " -min-game 1 >/dev/null 2>&1";
        int polyRuns = 0;
        const auto polyStart = std::chrono::steady_clock::now();
        do {
            if (std::system(command.c_str()) != 0) break;
            ++polyRuns;
        } while (Seconds(polyStart) < 1.0);
        if (polyRuns > 0) {
            const double poly = Seconds(polyStart) / polyRuns;
            std::printf("polyglot make-book, same games and depth: %.3f s, %.0f games/s (mkbook %.2fx its speed)\n",
                        poly, games / poly, poly / build);
        }
        std::remove(out.c_str());
    }

    runs = 0;
    const auto checkStart = std::chrono::steady_clock::now();
    do {
        Quiet([&] { book.CheckBook(); });
        ++runs;
    } while (Seconds(checkStart) < 1.0);
    std::printf("chkbook: %.4f s\n", Seconds(checkStart) / runs);

    // Book-move latency: games along the book, the engine answering every opponent's move from it.
    Quiet([&] {
        hashTable = new HashTable(4);
        pawnHashTable = new PawnHashTable(1);
    });
    static Game game;
    inout.SetGame(&game);
    inout.post = 0;
    inout.mode = 0;
    std::vector<double> answers;
    for (int g = 0; g < 2000 && answers.size() < 20000; ++g) {
        game.NewGame(nullptr);
        Move move;
        // The opponent's side takes book moves too, so that the game stays in the book.
        while (book.inBook && game.ply < 40) {
            if (!book.GetNextMove(move, game.position.side) || !game.IsLegalMove(move)) break;
            const auto t = std::chrono::steady_clock::now();
            game.PlayMove(move);
            if (!book.inBook) break;
            Move answer = NOMOVE;
            game.GetMove(answer, 1000, 64);
            if (!game.bookAnswer) break;
            game.PlayMove(answer);
            answers.push_back(Seconds(t) * 1e6);
        }
    }
    PrintAnswers("book answer", answers);
    if (access(kGnuchessBook, R_OK) == 0) PolyglotFigures(game, std::string(dir) + "/big.bin");
    std::remove(bookPath.c_str());
    rmdir(dir);
    return 0;
}
