// Setting up a position without starting a new game, for a GUI that sends the whole game before every search.
#include "book/book.h"
#include "game/game.h"

int Game::SetUp(const char* fen, int fiftyCount) {
    if (position.SetPosition(fen ? fen : "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq") != 0) return -1;
    if (fen && !IsStartPosition(position))
        book.OutOfBook();
    else
        book.Reset();
    replist.Reset(position.code);
    fifty = fiftyCount;
    ply = 0;
    return 0;
}
