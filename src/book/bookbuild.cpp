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

long Book::EndOffset() {
    long size;
    if (image) {
        size = static_cast<long>(image->size());
    } else {
        if (std::fseek(file, 0, SEEK_END) != 0) return -1;
        size = std::ftell(file);
    }
    // A node cut short by an interrupted append is not part of the book: the next node takes its place.
    return size < 0 ? -1 : size - size % NODE_SIZE;
}

int Book::WriteAt(long offset, const unsigned char* bytes, int n) {
    if (writesLeft == 0) return -1;
    if (writesLeft > 0) --writesLeft;
    if (image) {
        if (image->size() < static_cast<size_t>(offset) + n) image->resize(static_cast<size_t>(offset) + n);
        std::memcpy(image->data() + offset, bytes, static_cast<size_t>(n));
        return 0;
    }
    if (std::fseek(file, offset, SEEK_SET) != 0) return -1;
    return std::fwrite(bytes, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n) ? 0 : -1;
}

int Book::AllocateNewMove() {
    if (!file && !image) return -1;
    const long offset = EndOffset();
    // Child offsets are signed 32-bit numbers: the file cannot grow past them.
    if (offset < 0 || offset > INT32_MAX - NODE_SIZE) return -1;
    unsigned char buf[NODE_SIZE];
    buf[0] = 0;
    const BookEntry empty;
    for (int k = 0; k < MAX_ENTRIES; ++k) EncodeEntry(empty, buf + 1 + ENTRY_SIZE * k);
    if (WriteAt(offset, buf, NODE_SIZE) != 0) return -1;
    return static_cast<int>(offset);
}

int Book::WriteEntry(int32_t node, int slot, const BookEntry& entry) {
    unsigned char buf[ENTRY_SIZE];
    EncodeEntry(entry, buf);
    return WriteAt(node + 1 + ENTRY_SIZE * slot, buf, ENTRY_SIZE);
}

int Book::InsertGame(const Move* moves, int result, int depth) {
    if (!file && !image) return -1;
    if (moves[0] == NOMOVE) return 0;
    // Two engines may share one book file: the whole insertion holds the file, and what it wrote is
    // handed to the system before the lock is released.
    if (!image) LockExclusive();
    // The writes of one move are ordered so that an insertion cut off after any of them leaves a whole
    // book: the child node is appended first (unlinked, it is never reached), then the entry is written
    // (into a slot the count does not include yet, when it is new), and the count that takes it in last.
    int status = 0;
    int32_t node = 0;
    for (int i = 0; i < depth;) {
        if (ReadNode(node, count, entries) != 0) {
            std::printf("Can't read from book file\n");
            status = -1;
            break;
        }
        int slot = 0;
        while (slot < count && entries[slot].move != moves[i]) ++slot;
        const bool added = slot == count;
        if (added) {
            if (count >= MAX_ENTRIES) break;
            // Whatever an interrupted insertion left in the free slot is not an entry of this node.
            entries[slot] = BookEntry();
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
        if (WriteEntry(node, slot, e) != 0) {
            std::printf("Can't write in book file\n");
            status = -1;
            break;
        }
        if (added) {
            const unsigned char newCount = static_cast<unsigned char>(++count);
            if (WriteAt(node, &newCount, 1) != 0) {
                std::printf("Can't write in book file\n");
                status = -1;
                break;
            }
        }
        ++i;
        if (moves[i] == NOMOVE || e.next < 0) break;
        node = e.next;
    }
    if (!image) {
        std::fflush(file);
        exclusive = false;
        Unlock();
    }
    return status;
}

int Book::CreateBook(const char* pgnFile, const char* bookFile, int depth) {
    FILE* pgn = PgnReader::Open(pgnFile);
    if (!pgn) {
        std::printf("Can't open pgn file %s\n", pgnFile);
        return -1;
    }
    // Creating the book empties its file: it must not be the file the games come from, nor the open book.
    if (PgnReader::SameFile(pgnFile, bookFile)) {
        std::printf("Can't make book file %s: it is the pgn file\n", bookFile);
        std::fclose(pgn);
        return -1;
    }
    if (IsOpenFile(bookFile)) {
        std::printf("Can't make book file %s: it is the open book\n", bookFile);
        std::fclose(pgn);
        return -1;
    }
    // The output must be writable; it is emptied only when the new book is written out.
    FILE* probe = std::fopen(bookFile, "ab");
    if (!probe) {
        std::printf("Can't open book file %s\n", bookFile);
        std::fclose(pgn);
        return -1;
    }
    std::fclose(probe);
    // The book is built in memory and written out at once; the open book stays open until then.
    std::vector<unsigned char> built;
    built.reserve(1 << 20);
    image = &built;
    const int savedCount = count;
    BookEntry savedEntries[MAX_ENTRIES];
    std::memcpy(savedEntries, entries, sizeof entries);
    AllocateNewMove();
    static Move moves[BUILD_BUFFER];
    int games = 0, errors = 0, status = 0;
    for (int code = PgnReader::ReadGame(pgn, moves, BUILD_BUFFER); code != -1;
         code = PgnReader::ReadGame(pgn, moves, BUILD_BUFFER)) {
        if (code < 0) ++errors;
        if (code >= 1 && code <= 3) {
            if (InsertGame(moves, code == 1 ? 1 : code == 2 ? -1 : 0, depth) != 0) {
                status = -1;
                break;
            }
        } else if (code == PgnReader::NO_RESULT) {
            std::printf("Game %d has no result: skipped\n", games);
        } else {
            std::printf("Error reading game %d\n", games);
        }
        if (games % 10 == 0) std::printf("Games processed %d (errors=%d)\n", games, errors);
        ++games;
    }
    image = nullptr;
    count = static_cast<uint8_t>(savedCount);
    std::memcpy(entries, savedEntries, sizeof entries);
    std::fclose(pgn);
    if (status != 0) return -1;
    std::printf("Games processed %d (errors=%d)\n", games, errors);
    FILE* out = std::fopen(bookFile, "wb");
    bool written = out && std::fwrite(built.data(), 1, built.size(), out) == built.size();
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
        std::printf("Can't write in book file %s\n", bookFile);
        return -1;
    }
    // Reopened as any book is, so that it is read and written like a book shared with other engines.
    // The current game keeps its standing for learning: the new book does not make a set-up game learnable.
    const int status2 = Open(bookFile);
    if (status2 != 0) std::printf("%s\n", OpenMessage(status2, bookFile));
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
