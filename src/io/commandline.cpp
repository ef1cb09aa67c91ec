#include "io/commandline.h"

#include <cstdio>
#include <cstring>

#include "eval/pawnhashtable.h"
#include "io/textscan.h"
#include "search/hashtable.h"
#include "search/searchbench.h"

namespace {

const char* const kUsage =
    "Usage: kelvane [--help | --version | bench [depth]]\n"
    "Without arguments Kelvane is a chess engine for xboard/WinBoard: it reads the protocol on standard\n"
    "input and answers on standard output. It reads the first configuration file it finds of\n"
    "./kelvane.ini, $XDG_CONFIG_HOME/kelvane/kelvane.ini (default ~/.config/kelvane/kelvane.ini) and the\n"
    "installed default.\n"
    "  --help         print this text\n"
    "  --version      print the name and version\n"
    "  bench [depth]  search the 64 benchmark positions to the depth (default 8, 1 to 63) and print the\n"
    "                 node count (the build's signature) and the nodes per second\n"
    "Commands on standard input, one a line (\"help\" lists them all):\n"
    "  xboard: xboard, protover 2, new, go, force, setboard FEN, level, st, sd, time, otim, post,\n"
    "          analyze, exit, undo, option NAME=VALUE, memory MB, and moves such as e2e4 or e7e8q\n"
    "  tests:  print, perft DEPTH, eval, qeval, book, profile SECONDS, mkbook, chkbook, annotate\n"
    "  UCI:    a first line \"uci\" switches to UCI for the run: isready, ucinewgame, setoption,\n"
    "          position startpos|fen FEN [moves ...], go [depth|movetime|wtime ...|infinite], stop,\n"
    "          ponderhit\n"
    "  quit:   \"quit\", or the end of input (Ctrl-D at a terminal)\n";

int Bench(int argc, char** argv) {
    int depth = CommandLine::DEFAULT_BENCH_DEPTH;
    if (argc > 3) {
        std::fprintf(stderr, "kelvane: bench takes one depth, not '%s' (see kelvane --help)\n", argv[3]);
        return CommandLine::USAGE_ERROR;
    }
    if (argc == 3) {
        const char* p = argv[2];
        long long value = 0;
        if (!TextScan::Number(p, value) || *p || value < 1 || value > 63) {
            std::fprintf(stderr, "kelvane: bench depth must be a number from 1 to 63, not '%s'\n", argv[2]);
            return CommandLine::USAGE_ERROR;
        }
        depth = static_cast<int>(value);
    }
    SearchBench bench;
    bench.Run(depth, false);
    bench.Print(depth);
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
