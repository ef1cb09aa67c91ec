// The book checker: walks every line of the tree, replays it from the start position and prints it,
// counting the lines that hold a move that cannot be played.
#include <cstring>

#include "book/book.h"

int Book::CheckBook() {
    if (polyglot.IsOpen()) {
        std::printf("The open book is a PolyGlot book: chkbook checks Kelvane books only\n");
        return -1;
    }
    if (!file) {
        std::printf("Book not open!\n");
        return -1;
    }
    int errors = 0, lines = 0;
    Move line[CHECK_DEPTH];
    std::unordered_set<int32_t> seen;
    visited = &seen;
    CheckMove(0, 0, line, errors, lines);
    visited = nullptr;
    std::printf("errors=%d of lines=%d\n", errors, lines);
    return 0;
}

int Book::CheckMove(int32_t offset, int depth, Move* line, int& errors, int& lines) {
    if (offset < 0) {
        ++lines;
        Position pos;
        char text[CHECK_DEPTH * 6 + 2];
        int n = 0;
        for (int k = 0; k < depth; ++k) {
            if (!pos.IsPseudoLegal(line[k])) {
                ++errors;
                std::printf("%.*s\n", n, text);
                return -1;
            }
            pos.MoveToStringLong(line[k], text + n);
            n += static_cast<int>(std::strlen(text + n));
            text[n++] = ' ';
            MoveStruct record;
            record.move = line[k];
            if (pos.MakeIfKingSafe(record) < 0) {
                ++errors;
                std::printf("%.*s\n", n, text);
                return -1;
            }
        }
        std::printf("%.*s\n", n, text);
        return 0;
    }
    // A line longer than the buffer is not followed (a book built deeper than the checker reads).
    if (depth >= CHECK_DEPTH) {
        ++lines;
        ++errors;
        std::printf("Line deeper than %d moves at offset %d not followed\n", CHECK_DEPTH, offset);
        return -1;
    }
    uint8_t nodeCount;
    BookEntry nodeEntries[MAX_ENTRIES];
    LockShared();
    const int r = ReadNodeAt(offset, nodeCount, nodeEntries);
    Unlock();
    if (r != 0) {
        // A node that an entry leads to but that cannot be one (cut short, zero-filled, linked backwards).
        ++lines;
        ++errors;
        std::printf("Node at offset %d unreadable\n", offset);
        return -1;
    }
    if (visited) visited->insert(offset);
    for (int i = 0; i < nodeCount; ++i) {
        const int32_t next = nodeEntries[i].next;
        // Every child lies behind its parent and belongs to one entry; anything else would walk in a circle
        // or through the same subtree again and again.
        if (next >= 0 && (next <= offset || (visited && visited->count(next)))) {
            ++lines;
            ++errors;
            std::printf("Child offset %d of the node at offset %d not followed\n", next, offset);
            continue;
        }
        line[depth] = nodeEntries[i].move;
        CheckMove(next, depth + 1, line, errors, lines);
    }
    return 0;
}
