// Writing into the book: appending nodes, merging a game into the tree with its result, building a book
// from a PGN file, and learning from the games the engine plays.
#include <climits>
#include <cstring>

#include "book/book.h"
#include "book/pgnreader.h"
#include "game/game.h"

namespace {

void ApplyResult(BookEntry& e, int result) {
    if (result == 1) {
        if (e.whiteWeight < 250) e.whiteWeight += 3;
        if (e.blackWeight > 5) e.blackWeight -= 3;
    } else if (result == -1) {
        if (e.blackWeight < 250) e.blackWeight += 3;
        if (e.whiteWeight > 5) e.whiteWeight -= 3;
    } else if (result == 0) {
        if (e.blackWeight < 250) e.blackWeight += 1;
        if (e.whiteWeight > 5) e.whiteWeight -= 1;
    }
}

}  // namespace

int Book::AllocateNewMove() {
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long offset = std::ftell(file);
    // Child offsets are signed 32-bit numbers: the file cannot grow past them.
    if (offset < 0 || offset > INT32_MAX - NODE_SIZE) return -1;
    unsigned char buf[NODE_SIZE];
    buf[0] = 0;
    const BookEntry empty;
    for (int k = 0; k < MAX_ENTRIES; ++k) EncodeEntry(empty, buf + 1 + ENTRY_SIZE * k);
    if (std::fwrite(buf, 1, NODE_SIZE, file) != static_cast<size_t>(NODE_SIZE)) return -1;
    return static_cast<int>(offset);
}

int Book::WriteEntry(int32_t node, int slot, const BookEntry& entry) {
    unsigned char buf[ENTRY_SIZE];
    EncodeEntry(entry, buf);
    if (std::fseek(file, node + 1 + ENTRY_SIZE * slot, SEEK_SET) != 0) return -1;
    return std::fwrite(buf, 1, ENTRY_SIZE, file) == static_cast<size_t>(ENTRY_SIZE) ? 0 : -1;
}

int Book::InsertGame(const Move* moves, int result, int depth) {
    if (!file) return -1;
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        std::printf("Can't read from book file\n");
        return -1;
    }
    if (moves[0] == NOMOVE) return 0;
    // Two engines may share one book file: the whole insertion holds the file, and what it wrote is
    // handed to the system before the lock is released.
    LockExclusive();
    int status = 0;
    for (int i = 0; i < depth;) {
        const long node = std::ftell(file);
        if (node < 0 || ReadNode(count, entries) != 0) {
            std::printf("Can't read from book file\n");
            status = -1;
            break;
        }
        int slot = 0;
        while (slot < count && entries[slot].move != moves[i]) ++slot;
        if (slot == count) {
            if (count >= MAX_ENTRIES) break;
            ++count;
            if (std::fseek(file, node, SEEK_SET) != 0 || std::fputc(count, file) == EOF) {
                std::printf("Can't write in book file\n");
                status = -1;
                break;
            }
            entries[slot].move = moves[i];
        }
        BookEntry& e = entries[slot];
        ApplyResult(e, result);
        if (e.next < 0 && moves[i + 1] != NOMOVE && i + 1 < depth) {
            e.next = AllocateNewMove();
            if (e.next < 0) {
                std::printf("Can't write in book file\n");
                status = -1;
                break;
            }
        }
        if (WriteEntry(static_cast<int32_t>(node), slot, e) != 0) {
            std::printf("Can't write in book file\n");
            status = -1;
            break;
        }
        if (e.next >= 0 && std::fseek(file, e.next, SEEK_SET) != 0) {
            std::printf("Can't read from book file\n");
            status = -1;
            break;
        }
        ++i;
        if (moves[i] == NOMOVE) break;
    }
    std::fflush(file);
    exclusive = false;
    Unlock();
    return status;
}

int Book::CreateBook(const char* pgnFile, const char* bookFile, int depth) {
    FILE* pgn = std::fopen(pgnFile, "rt");
    if (!pgn) {
        std::printf("Can't open pgn file %s\n", pgnFile);
        return -1;
    }
    // Creating the book empties its file: it must not be the file the games come from.
    if (PgnReader::SameFile(pgnFile, bookFile)) {
        std::printf("Can't make book file %s: it is the pgn file\n", bookFile);
        std::fclose(pgn);
        return -1;
    }
    Close();
    file = std::fopen(bookFile, "w+b");
    if (!file) {
        std::printf("Can't open book file %s\n", bookFile);
        std::fclose(pgn);
        return -1;
    }
    if (AllocateNewMove() != 0) {
        std::printf("Can't write in book file %s\n", bookFile);
        std::fclose(pgn);
        return -1;
    }
    static Move moves[BUILD_BUFFER];
    int games = 0, errors = 0;
    for (int code = PgnReader::ReadGame(pgn, moves, BUILD_BUFFER); code != -1;
         code = PgnReader::ReadGame(pgn, moves, BUILD_BUFFER)) {
        if (code < 0) ++errors;
        if (code >= 1 && code <= 3) {
            if (InsertGame(moves, code == 1 ? 1 : code == 2 ? -1 : 0, depth) != 0) {
                std::fclose(pgn);
                return -1;
            }
        } else {
            std::printf("Error reading game %d\n", games);
        }
        if (games % 10 == 0) std::printf("Games processed %d (errors=%d)\n", games, errors);
        ++games;
    }
    std::printf("Games processed %d (errors=%d)\n", games, errors);
    std::fclose(pgn);
    // Reopened as any book is, so that it is read and written like a book shared with other engines.
    // The current game keeps its standing for learning: the new book does not make a set-up game learnable.
    const int gameFromStart = fromStart;
    std::fclose(file);
    file = nullptr;
    if (Open(bookFile) != 0) std::printf("Can't open book file %s\n", bookFile);
    fromStart = gameFromStart;
    return 0;
}

void Book::Learn(Game* game, int result) {
    // A read-only book is not learned into, nor is a game that began from a set-up position.
    if (!file || readOnly || !fromStart) return;
    Move list[LEARN_DEPTH + 1];
    const int n = game->ply < LEARN_DEPTH ? game->ply : LEARN_DEPTH;
    for (int i = 0; i < n; ++i) list[i] = game->moves[i].move;
    list[n] = NOMOVE;
    InsertGame(list, result, LEARN_DEPTH);
    // The node image now holds the last node the insertion touched, not the game's place in the book.
    inBook = 0;
}
