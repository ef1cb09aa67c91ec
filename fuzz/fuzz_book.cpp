// Fuzz target: arbitrary bytes as a book file. The game's way through it (choose a book move, check it,
// play it, follow it), the checker and one insertion must end without a fault whatever the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "board/bitboard.h"
#include "board/position.h"
#include "book/book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        InitBitBoards();
        // The checker prints every line of the book.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        return "/tmp/kelvane-fuzz-book-" + std::to_string(getpid()) + ".bin";
    }();
    // The file lives for one input only: no run leaves it behind in the temporary folder.
    struct RemoveAtEnd {
        const std::string& name;
        ~RemoveAtEnd() { std::remove(name.c_str()); }
    } removeAtEnd{path};
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    Book b;
    if (b.Open(path.c_str()) != 0) return 0;
    std::srand(static_cast<unsigned>(size));
    Position pos;
    for (int ply = 0; ply < 200 && b.inBook; ++ply) {
        Move m = NOMOVE;
        if (!b.GetNextMove(m, pos.side)) break;
        MoveStruct r;
        r.move = m;
        if (pos.MakeIfLegal(r) < 0) break;
        b.PlayMove(m);
    }
    b.PrintMoves(pos);
    b.CheckBook();
    // One game merged into whatever the file holds.
    Position start;
    Move game[5];
    const char* text[4] = {"e2e4", "e7e5", "g1f3", "b8c6"};
    for (int i = 0; i < 4; ++i) {
        game[i] = start.LegalMoveFromText(text[i]);
        MoveStruct r;
        r.move = game[i];
        start.MakeMove(r);
    }
    game[4] = NOMOVE;
    b.InsertGame(game, 1, 24);
    b.Reset();
    return 0;
}
