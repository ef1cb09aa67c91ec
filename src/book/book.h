// The opening book: the open book file and the game's place in it. For now only the file is opened;
// the lookup is not there yet, so the game never gets a move from the book.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/position.h"
#include "board/types.h"

class Game;

struct BookEntry {
    Move move = NOMOVE;
    int32_t next = -1;
    uint8_t whiteWeight = 0;
    uint8_t blackWeight = 0;
};

class Book {
public:
    FILE* file = nullptr;
    int inBook = 0;
    uint8_t count = 0;
    BookEntry entries[8];

    Book() {}
    virtual ~Book();

    // Opens the book file for reading and writing; -1 when it cannot be opened.
    int Open(const char* path);
    // Back to the root node (a new game from the initial position).
    void Reset();
    // Reads the node at the current file position; -1 on a short read.
    int ReadMoves();
    // Chooses a book move for the side to move; 1 when one is written into move, else 0.
    int GetNextMove(Move& move, int side);
    // Follows a move played on the board, or leaves the book.
    void PlayMove(Move move);
    void OutOfBook() { inBook = 0; }
    // Lists the current node's moves with their chances; nothing out of book.
    void PrintMoves(const Position& position);
    // Feeds a finished game back into the book file (result 1, 0 or -1 from White's point of view).
    void Learn(Game* game, int result);
    // Builds a book file from a PGN file; checks the open book.
    int CreateBook(const char* pgnFile, const char* bookFile, int depth);
    int CheckBook();
};

extern Book book;
