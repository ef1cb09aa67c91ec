// Opening the book file, reading nodes, the weighted choice of a book move, following the game's moves
// and the listing of the current node.
#include "book/book.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Walks the opening book on disk one node at a time. Open ends in Reset, which loads the root node
// into count and entries; GetNextMove then picks from that node without moving on, and PlayMove
// seeks to the child of the move played and loads it. The stream position, count and entries are
// state that all these steps share, and inBook drops to 0 once the walk cannot go on.
Book book;

Book::~Book() {
    if (file) std::fclose(file);
}

void Book::Close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    inBook = 0;
    readOnly = 0;
}

// Returns 0 even when the root node cannot be read: the file then stays open with inBook at 0.
int Book::Open(const char* path) {
    Close();
    file = std::fopen(path, "r+b");
    // Only a refused write falls back to reading alone; a missing file fails at once.
    if (!file && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        file = std::fopen(path, "rb");
        if (file) readOnly = 1;
    }
    if (!file) return -1;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        file = nullptr;
        readOnly = 0;
        return -1;
    }
    // No stream buffer: another engine may write into the same file between two reads of this one.
    std::setvbuf(file, nullptr, _IONBF, 0);
    Reset();
    return 0;
}

void Book::Reset() {
    fromStart = 1;
    if (!file) return;
    inBook = 1;
    if (std::fseek(file, 0, SEEK_SET) != 0 || ReadMoves() != 0) inBook = 0;
}

void Book::EncodeEntry(const BookEntry& entry, unsigned char* out) {
    const uint32_t next = static_cast<uint32_t>(entry.next);
    out[0] = static_cast<unsigned char>(MoveLow(entry.move));
    out[1] = static_cast<unsigned char>(MoveTo(entry.move));
    out[2] = out[3] = 0;
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(next >> (8 * i));
    out[8] = entry.whiteWeight;
    out[9] = entry.blackWeight;
    out[10] = out[11] = 0;
}

// Byte 0 is the low half of the move, and the offset has its lowest byte first, so four 0xFF bytes
// give -1, no child.
void Book::DecodeEntry(const unsigned char* in, BookEntry& entry) {
    entry.move = static_cast<Move>(in[0] | in[1] << 8);
    uint32_t next = 0;
    for (int i = 0; i < 4; ++i) next |= static_cast<uint32_t>(in[4 + i]) << (8 * i);
    entry.next = static_cast<int32_t>(next);
    entry.whiteWeight = in[8];
    entry.blackWeight = in[9];
}

int Book::ReadNode(uint8_t& nodeCount, BookEntry* nodeEntries) {
    unsigned char buf[NODE_SIZE];
    if (std::fread(buf, 1, NODE_SIZE, file) != static_cast<size_t>(NODE_SIZE)) return -1;
    // A count above eight would name entries the node does not have: not a node of a book.
    if (buf[0] > MAX_ENTRIES) return -1;
    nodeCount = buf[0];
    // All eight slots are decoded, even those past the count, because InsertGame takes over the
    // slot at index count for a new move.
    for (int k = 0; k < MAX_ENTRIES; ++k) DecodeEntry(buf + 1 + ENTRY_SIZE * k, nodeEntries[k]);
    return 0;
}

int Book::ReadNodeAt(int32_t offset, uint8_t& nodeCount, BookEntry* nodeEntries) {
    if (!file || offset < 0 || std::fseek(file, offset, SEEK_SET) != 0) return -1;
    return ReadNode(nodeCount, nodeEntries);
}

int Book::ReadMoves() {
    if (!file) return -1;
    LockShared();
    const int r = ReadNode(count, entries);
    Unlock();
    return r;
}

void Book::LockShared() {
    // A shared request on the same descriptor would replace the exclusive lock, so reads during an
    // insertion skip it.
    if (!exclusive) flock(fileno(file), LOCK_SH);
}

void Book::LockExclusive() {
    flock(fileno(file), LOCK_EX);
    exclusive = true;
}

void Book::Unlock() {
    // InsertGame must clear exclusive before its final call, or the lock would stay held.
    if (exclusive) return;
    flock(fileno(file), LOCK_UN);
}

int Book::GetNextMove(Move& move, int side) {
    if (!inBook || count == 0) return 0;
    int sum = 0;
    // The added 1 keeps a move of weight 0 playable and the sum above zero. Weights 3 and 0 give a
    // sum of 5: r from 0 to 3 picks the first move, 4 the second.
    for (int i = 0; i < count; ++i) sum += (side == WHITE ? entries[i].whiteWeight : entries[i].blackWeight) + 1;
    int r = std::rand() % sum;
    int chosen = count - 1;
    for (int i = 0; i < count; ++i) {
        r -= (side == WHITE ? entries[i].whiteWeight : entries[i].blackWeight) + 1;
        if (r < 0) {
            chosen = i;
            break;
        }
    }
    move = entries[chosen].move;
    // With no child there is nothing to follow, so PlayMove will return at once for this move.
    if (entries[chosen].next < 0) inBook = 0;
    return 1;
}

void Book::PlayMove(Move move) {
    if (!inBook) return;
    for (int i = 0; i < count; ++i) {
        if (entries[i].move != move) continue;
        if (entries[i].next < 0 || std::fseek(file, entries[i].next, SEEK_SET) != 0 || ReadMoves() != 0) inBook = 0;
        return;
    }
    inBook = 0;
}

void Book::PrintMoves(const Position& position) {
    if (!inBook) return;
    const int side = position.side;
    unsigned sum = 0;
    for (int i = 0; i < count; ++i) sum += (side == WHITE ? entries[i].whiteWeight : entries[i].blackWeight) + 1u;
    // The whole listing is one line, printed at once.
    char line[512];
    int n = std::snprintf(line, sizeof line, "  %2d %7d %6d %8d (", 0, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        char text[8] = "";
        position.MoveToStringLong(entries[i].move, text);
        const unsigned w = side == WHITE ? entries[i].whiteWeight : entries[i].blackWeight;
        // Uses the same plus-one weights as the choice, rounded down: weights 3 and 0 print 80%
        // and 20%. An empty node never reaches this division by a zero sum.
        n += std::snprintf(line + n, sizeof line - n, "%s%s %u%%", i ? "," : "", text, (w * 100 + 100) / sum);
    }
    std::snprintf(line + n, sizeof line - n, ")\n");
    std::fputs(line, stdout);
}
