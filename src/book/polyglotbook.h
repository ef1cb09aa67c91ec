// A PolyGlot opening book: 16-byte big-endian entries (key, move, weight, learn) sorted by key, searched
// in the file by the position's key; played from, never written.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/position.h"
#include "board/types.h"

class PolyglotBook {
public:
    static constexpr int ENTRY_SIZE = 16;
    // Entries of one position that are read; real books hold a few dozen at most.
    static constexpr int MAX_CHOICES = 64;

    // A book move of the position and its weight.
    struct Choice {
        Move move;
        unsigned weight;
    };

    FILE* file = nullptr;
    long entries = 0;

    PolyglotBook() {}
    PolyglotBook(const PolyglotBook&) = delete;
    PolyglotBook& operator=(const PolyglotBook&) = delete;
    virtual ~PolyglotBook() { Close(); }

    // True when the stream of this size holds PolyGlot entries: a whole number of them, at least one,
    // keys in order.
    static bool Recognise(FILE* stream, long size);
    // Takes a recognised stream as the book.
    void Adopt(FILE* stream, long size);
    void Close();
    bool IsOpen() const { return file != nullptr; }
    // The book's moves for the position that are legal in it, in file order; their count.
    int Moves(const Position& position, Choice* out) const;
    // Chooses a move at random by weight (a move of weight 0 never); 1 when one is written into move.
    int GetMove(const Position& position, Move& move) const;
    // Lists the position's book moves with their shares of the weight, as the own book's listing does.
    void PrintMoves(const Position& position) const;
    // The format's move field (to file and row, from file and row, promotion) as a legal move of the
    // position, or NOMOVE.
    static Move Decode(Position& position, unsigned bookMove);

private:
    bool ReadEntry(long index, uint64_t& key, unsigned& move, unsigned& weight) const;
};
