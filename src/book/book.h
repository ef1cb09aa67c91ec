// The opening book: a tree of positions in a file of 97-byte nodes, walked on disk one node at a time,
// with the weighted choice of book moves, learning from results, building from PGN and checking.
#pragma once
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "board/movestruct.h"
#include "board/position.h"
#include "board/types.h"
#include "book/polyglotbook.h"

class Game;

// One move of a node: 12 bytes in the file (move, 2 unused, child offset, the two weights, 2 unused).
struct BookEntry {
    Move move = NOMOVE;
    int32_t next = -1;
    uint8_t whiteWeight = 0;
    uint8_t blackWeight = 0;
};

class Book {
public:
    static constexpr int NODE_SIZE = 97;
    static constexpr int ENTRY_SIZE = 12;
    static constexpr int MAX_ENTRIES = 8;
    // Half-moves of a game that learning merges into the book.
    static constexpr int LEARN_DEPTH = 24;
    // Move buffer of the book builder (codes, terminator included) and line buffer of the checker.
    static constexpr int BUILD_BUFFER = 1030;
    static constexpr int CHECK_DEPTH = 128;

    FILE* file = nullptr;
    int inBook = 0;
    uint8_t count = 0;
    BookEntry entries[MAX_ENTRIES];
    // The file could only be opened for reading: it is played from, never written.
    int readOnly = 0;
    // The current game began at the start position, so its moves are moves of the book's root.
    int fromStart = 1;
    // A PolyGlot book, when that is what was opened: then file is null, and nothing is ever written.
    PolyglotBook polyglot;
    // The second book: a PolyGlot book asked only when the first one has no move for the position.
    PolyglotBook second;
    // For tests: the number of writes into the file that succeed before every further one fails (-1: all).
    int writesLeft = -1;

    Book() {}
    virtual ~Book();

    // Opens a book file: this engine's own book for reading and writing (for reading alone when it is
    // read-only), a PolyGlot book for reading. -1 when it cannot be opened or is not a regular file, -2
    // when it is neither kind of book (it is then left untouched).
    int Open(const char* path);
    // The line that reports the outcome of Open (0, -1 or -2) for the path, without its line end.
    const char* OpenMessage(int status, const char* path) const;
    // Opens (or, with an empty path, closes) the second book; 0, -1 when it cannot be opened, -2 when it
    // is no PolyGlot book. The line that reports it, without its line end.
    int OpenSecond(const char* path);
    const char* OpenSecondMessage(int status, const char* path) const;
    // A book is open, of either kind, first or second.
    bool IsOpen() const { return file != nullptr || polyglot.IsOpen() || second.IsOpen(); }
    // The path names the open book's file.
    bool IsOpenFile(const char* path) const;
    // A book opened during a game: walks it along the game's moves so far (or keeps it out of play for a
    // game that did not begin at the start position).
    void Follow(const MoveStruct* records, int plies);
    // The content of a file of this size is a book of this engine's own: a whole root node that can be
    // read, entries that lead only forwards.
    static bool IsOwnBook(FILE* stream, long size);
    // Closes the book file; the game is out of book.
    void Close();
    // A new game from the start position: back to the root node.
    void Reset();
    // Reads the node at the current file position; -1 on a short read or a node that cannot be one.
    int ReadMoves();
    // Chooses a book move for the side to move; 1 when one is written into move, else 0. The position's
    // form serves both kinds of book; the side's form only this engine's own.
    int GetNextMove(Move& move, int side);
    int GetNextMove(Move& move, const Position& position);
    // Follows a move played on the board, or leaves the book.
    void PlayMove(Move move);
    // A game from a set-up position: never in book, never learned.
    void OutOfBook() {
        inBook = 0;
        fromStart = 0;
    }
    // Lists the current node's moves with their chances; nothing out of book.
    void PrintMoves(const Position& position);
    // Feeds a finished game back into the book file (result 1, 0 or -1 from White's point of view).
    void Learn(Game* game, int result);

    // Appends an empty node at the end of the file; its offset, or -1.
    int AllocateNewMove();
    // Merges the first depth moves of the list (ended by NOMOVE) into the book; 0, or -1 after an error.
    int InsertGame(const Move* moves, int result, int depth);
    // Builds a book file from a PGN file and opens it; checks the open book.
    int CreateBook(const char* pgnFile, const char* bookFile, int depth);
    int CheckBook();
    int CheckMove(int32_t offset, int depth, Move* line, int& errors, int& lines);

    // The file form of a node's entries.
    static void EncodeEntry(const BookEntry& entry, unsigned char* out);
    static void DecodeEntry(const unsigned char* in, BookEntry& entry);
    // Reads the node at offset into count and entries (the caller holds the file lock); -1 on failure.
    int ReadNodeAt(int32_t offset, uint8_t& nodeCount, BookEntry* nodeEntries);

    // A node as it lies in the file at offset can be read: a count of at most eight, every slot's child
    // either none or a node behind this one (a zero-filled node is therefore never a node).
    static bool NodeIsValid(const unsigned char* buf, int32_t offset);

private:
    int ReadNode(int32_t offset, uint8_t& nodeCount, BookEntry* nodeEntries);
    int WriteEntry(int32_t node, int slot, const BookEntry& entry);
    // One write of bytes at offset, into the file or into the image a book is built in; -1 on failure.
    int WriteAt(long offset, const unsigned char* bytes, int n);
    // The offset where the next node is appended: behind the last whole node.
    long EndOffset();
    // A book being built by mkbook lives here until it is written out at once.
    std::vector<unsigned char>* image = nullptr;
    // Advisory lock of the file shared by engines: shared for reading a node, exclusive for an insertion.
    void LockShared();
    void LockExclusive();
    void Unlock();
    bool exclusive = false;
    // Nodes already walked by the checker: a node is reached by one entry only.
    std::unordered_set<int32_t>* visited = nullptr;
};

extern Book book;
