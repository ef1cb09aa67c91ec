/*
 * Decides from the program's arguments whether to play or to do one job and end. Run returns PLAY
 * when there are no arguments; otherwise it prints the help or version, hands over to the
 * benchmark, or refuses the arguments with USAGE_ERROR. Results go to standard output and
 * complaints to standard error. The benchmark checks its numbers before it searches, and
 * afterwards frees the global hash tables.
 */
#include "io/commandline.h"

#include <cstdio>
#include <cstring>

#include "eval/pawnhashtable.h"
#include "io/textscan.h"
#include "search/hashtable.h"
#include "search/searchbench.h"
#include "search/searchpool.h"

namespace {

// The bench defaults and ranges are plain text here, so a change to the limits checked in Bench
// has to be repeated by hand.
const char* const kUsage =
    "Usage: kelvane [--help | --version | bench [depth [threads [hash]]]]\n"
    "Without arguments Kelvane is a chess engine for xboard/WinBoard: it reads the protocol on standard\n"
    "input and answers on standard output. It reads the first configuration file it finds of\n"
    "./kelvane.ini, $XDG_CONFIG_HOME/kelvane/kelvane.ini (default ~/.config/kelvane/kelvane.ini) and the\n"
    "installed default.\n"
    "  --help         print this text\n"
    "  --version      print the name and version\n"
    "  bench [depth [threads [hash]]]\n"
    "                 search the 64 benchmark positions to the depth (default 8, 1 to 63) on the search\n"
    "                 threads (default 1, 1 to 128) with a transposition table of hash MB (default 32, 4 to\n"
    "                 1024) and print the node count (the build's signature at one thread) and the nodes per\n"
    "                 second of all threads together\n"
    "Commands on standard input, one a line (\"help\" lists them all):\n"
    "  xboard: xboard, protover 2, new, go, force, setboard FEN, level, st, sd, time, otim, post,\n"
    "          analyze, exit, undo, option NAME=VALUE, memory MB, cores N, and moves such as e2e4 or e7e8q\n"
    "  tests:  print, perft DEPTH, eval, qeval, book, profile SECONDS, mkbook, chkbook, annotate\n"
    "  UCI:    a first line \"uci\" switches to UCI for the run: isready, ucinewgame, setoption,\n"
    "          position startpos|fen FEN [moves ...], go [depth|movetime|wtime ...|infinite], stop,\n"
    "          ponderhit\n"
    "  quit:   \"quit\", or the end of input (Ctrl-D at a terminal)\n";

// One number argument of bench within [low, high]; false (after a line on standard error) otherwise.
bool BenchNumber(const char* text, const char* what, int low, int high, int& out) {
    // Number moves p past the digits it reads, so a character left at p means trailing text: "8x"
    // is refused, as is 64 for a depth of 1 to 63. On failure out keeps its old value.
    const char* p = text;
    long long value = 0;
    if (!TextScan::Number(p, value) || *p || value < low || value > high) {
        std::fprintf(stderr, "kelvane: bench %s must be a number from %d to %d, not '%s'\n", what, low, high, text);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

int Bench(int argc, char** argv) {
    int depth = CommandLine::DEFAULT_BENCH_DEPTH;
    SearchBench bench;
    // argv[1] is "bench" itself, so depth, threads and hash are argv[2] to argv[4], and a sixth
    // entry is one too many. An argument left out keeps its default.
    if (argc > 5) {
        std::fprintf(stderr, "kelvane: bench takes a depth, threads and hash, not '%s' (see kelvane --help)\n",
                     argv[5]);
        return CommandLine::USAGE_ERROR;
    }
    if (argc >= 3 && !BenchNumber(argv[2], "depth", 1, 63, depth)) return CommandLine::USAGE_ERROR;
    if (argc >= 4 && !BenchNumber(argv[3], "threads", 1, SearchPool::MAX_THREADS, bench.threads))
        return CommandLine::USAGE_ERROR;
    if (argc >= 5 && !BenchNumber(argv[4], "hash", 4, 1024, bench.hashMegabytes)) return CommandLine::USAGE_ERROR;
    bench.Run(depth, false);
    bench.Print(depth);
    // The pool shrinks to one thread before the tables go. The pointers are cleared so that no
    // freed address stays behind in these globals.
    searchPool.SetThreads(1);
    delete pawnHashTable;
    pawnHashTable = nullptr;
    delete hashTable;
    hashTable = nullptr;
    return 0;
}

}  // namespace

int CommandLine::Run(int argc, char** argv) {
    if (argc <= 1) return PLAY;
    const char* first = argv[1];
    // Tested without an argument count, since bench takes further arguments; the options below
    // must stand alone, so "--help x" ends in the error.
    if (!std::strcmp(first, "bench")) return Bench(argc, argv);
    if (argc == 2 && (!std::strcmp(first, "--help") || !std::strcmp(first, "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && !std::strcmp(first, "--version")) {
        std::printf("%s\n", VERSION);
        return 0;
    }
    std::fprintf(stderr, "kelvane: unknown argument '%s' (see kelvane --help)\n", argc == 2 ? first : argv[2]);
    return USAGE_ERROR;
}
