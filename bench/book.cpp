// Book benchmark: mkbook speed (games per second) and book size for a PGN file (the cleaned real games, or
// the file named on the command line), chkbook's time on that book, and the engine's book-move latency:
// the opponent's move played and the engine's book answer chosen, checked and played, in microseconds.
// Usage: bench_book [pgn file] [depth]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
    std::sort(answers.begin(), answers.end());
    if (!answers.empty())
        std::printf("book answer: %zu answers, median %.1f us, 99th percentile %.1f us, slowest %.1f us\n",
                    answers.size(), answers[answers.size() / 2], answers[answers.size() * 99 / 100], answers.back());
    std::remove(bookPath.c_str());
    rmdir(dir);
    return 0;
}
