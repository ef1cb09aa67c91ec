// Entry point: reads the configuration, creates the tables, the book and the game, and runs the command
// loop until "quit" or the end of input.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "board/bitboard.h"
#include "book/book.h"
#include "eval/pawnhashtable.h"
#include "game/game.h"
#include "io/commandline.h"
#include "io/inout.h"
#include "io/linereader.h"
#include "io/uci.h"
#include "search/hashtable.h"
#include "search/searchpool.h"
#include "tablebase/egtbprobe.h"

int main(int argc, char** argv) {
    const int status = CommandLine::Run(argc, argv);
    if (status != CommandLine::PLAY) return status;
    // xboard interrupts an engine that has not asked it not to whenever the opponent moves while the engine
    // ponders; under a GUI (input not a terminal) the interrupt must not end the program. Typed at a
    // terminal, Ctrl-C ends it.
    if (!isatty(STDIN_FILENO)) std::signal(SIGINT, SIG_IGN);
    std::printf("feature done=0\n");
    inout.LoadConfiguration();
    InitBitBoards();
    searchPool.SetThreads(inout.threads);
    hashTable = new HashTable(inout.hashSize);
    pawnHashTable = new PawnHashTable(inout.pawnHashSize);
    if (inout.egtbPath[0]) egtbProbe = new EGTBProbe(inout.egtbPath, inout.egtbCacheSize);
    inout.reloadTablebases = [] { EGTBProbe::Restart(inout.egtbPath, inout.egtbCacheSize, true); };
    if (inout.bookPath[0]) {
        std::printf("%s\n", book.OpenMessage(book.Open(inout.bookPath), inout.bookPath));
    }
    if (inout.bookPath2[0]) std::printf("%s\n", book.OpenSecondMessage(book.OpenSecond(inout.bookPath2), inout.bookPath2));
    {
        // The game, and with it the first search thread's search data, on the heap like the helpers' data.
        const std::unique_ptr<Game> owner = std::make_unique<Game>();
        Game& game = *owner;
        inout.SetGame(&game);
        // What the engine supports comes before the end of initialisation, so that a GUI reading the
        // features up to "feature done=1" sees them all.
        InOut::PrintFeatures(true);
        std::printf("feature done=1\n");

        static LineReader input(0);
        inout.input = &input;
        static char line[LineReader::MAX_LINE + 2];
        bool first = true;
        while (input.ReadLine(line)) {
            // A first command "uci" switches to the UCI mode for the rest of the run.
            if (first && Uci::IsUciLine(line)) {
                Uci uci(game, input);
                uci.Run();
                break;
            }
            first = first && Uci::IsBlankLine(line);
            inout.ParseInput(line);
            if (std::strcmp(line, "quit\n") == 0) break;
        }
        // At the end of input a running ponder or analysis is stopped as on "quit".
        game.StopST();

        delete egtbProbe;
        egtbProbe = nullptr;
        delete pawnHashTable;
        pawnHashTable = nullptr;
        delete hashTable;
        hashTable = nullptr;
        inout.SetGame(nullptr);
        inout.input = nullptr;
    }
    return 0;
}
