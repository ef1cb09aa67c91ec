// The book file is opened and kept; lookup, listing, learning and building are not implemented yet,
// so every game is played out of book.
#include "book/book.h"

Book book;

Book::~Book() {
    if (file) std::fclose(file);
}

int Book::Open(const char* path) {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    inBook = 0;
    file = std::fopen(path, "r+b");
    if (!file) return -1;
    Reset();
    return 0;
}

void Book::Reset() { inBook = 0; }

int Book::ReadMoves() { return -1; }

int Book::GetNextMove(Move& /*move*/, int /*side*/) { return 0; }

void Book::PlayMove(Move /*move*/) { inBook = 0; }

void Book::PrintMoves(const Position& /*position*/) {}

void Book::Learn(Game* /*game*/, int /*result*/) {}

int Book::CreateBook(const char* /*pgnFile*/, const char* /*bookFile*/, int /*depth*/) { return -1; }

int Book::CheckBook() { return -1; }
