// Opening the book file, reading nodes, the weighted choice of a book move, following the game's moves
// and the listing of the current node.
#include "book/book.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// One object serves the whole program. Its file position, count and entries together stand for the
// current node, and inBook tells whether they may be trusted for the game.
Book book;

Book::~Book() {
    if (file) std::fclose(file);
}

// The second book and fromStart are left as they are: closing the first book changes neither the
// fallback nor where the current game began.
void Book::Close() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    polyglot.Close();
    inBook = 0;
    readOnly = 0;
}

// Child offsets must rise strictly, so a walk down the tree cannot loop. For the node at 97, a
// child at 194 passes, while 97 (not behind it) and 200 (no multiple of 97) are refused.
bool Book::NodeIsValid(const unsigned char* buf, int32_t offset) {
    if (buf[0] > MAX_ENTRIES) return false;
    for (int k = 0; k < MAX_ENTRIES; ++k) {
        BookEntry e;
        DecodeEntry(buf + 1 + ENTRY_SIZE * k, e);
        // Unused slots count too: a slot is written before the count that takes it in.
        if (e.next != -1 && (e.next <= offset || e.next % NODE_SIZE != 0)) return false;
    }
    return true;
}

bool Book::IsOwnBook(FILE* stream, long size) {
    if (size < NODE_SIZE) return false;
    unsigned char root[NODE_SIZE];
    // pread takes its own offset and leaves the stream's position alone, so the probe can be
    // handed on afterwards.
    if (pread(fileno(stream), root, NODE_SIZE, 0) != NODE_SIZE || !NodeIsValid(root, 0)) return false;
    // The root's moves are moves of the start position, and their children lie inside the file.
    Position start;
    for (int k = 0; k < root[0]; ++k) {
        BookEntry e;
        DecodeEntry(root + 1 + ENTRY_SIZE * k, e);
        // A childless entry passes the size test too: -1 + 97 is 96, and size is at least 97 here.
        // IsNoMove comes first because the legality test expects a real move.
        if (IsNoMove(e.move) || !start.IsLegal(e.move) || e.next + static_cast<long>(NODE_SIZE) > size) return false;
    }
    return true;
}

// The old book is closed before the new path is tried, so a failed call leaves no first book open.
int Book::Open(const char* path) {
    Close();
    FILE* probe = std::fopen(path, "rb");
    if (!probe) return -1;
    struct stat info;
    if (fstat(fileno(probe), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(probe);
        return -1;
    }
    const long size = static_cast<long>(info.st_size);
    // The content tells the kinds apart; only a book of this engine's own is ever opened for writing.
    if (!IsOwnBook(probe, size)) {
        if (!PolyglotBook::Recognise(probe, size)) {
            std::fclose(probe);
            return -2;
        }
        // The adopted stream stays open and is not closed here; file remains null, which is how
        // the other methods tell the two kinds apart.
        polyglot.Adopt(probe, size);
        readOnly = 1;
        inBook = 0;
        return 0;
    }
    // Mode r+b allows writing without emptying the file. If permissions or a read-only file system
    // forbid it, the probe already open for reading becomes the book's stream; other failures end
    // in -1.
    file = std::fopen(path, "r+b");
    if (!file && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        file = probe;
        probe = nullptr;
        readOnly = 1;
    }
    if (probe) std::fclose(probe);
    if (!file) return -1;
    // No stream buffer: another engine may write into the same file between two reads of this one.
    std::setvbuf(file, nullptr, _IONBF, 0);
    // Reset sets fromStart to 1, which would turn a game from a set-up position into a learnable
    // one, so the value is carried across the call.
    const int gameFromStart = fromStart;
    Reset();
    fromStart = gameFromStart;
    return 0;
}

// The text lies in a static buffer that the next call overwrites. For status 0 the wording depends
// on the book now open, so ask right after Open.
const char* Book::OpenMessage(int status, const char* path) const {
    static char text[600];
    if (status == 0)
        std::snprintf(text, sizeof text,
                      polyglot.IsOpen() ? "Book %s opened (PolyGlot, read-only)"
                      : readOnly        ? "Book %s opened (read-only: no learning)"
                                        : "Book %s opened",
                      path);
    else if (status == -2)
        std::snprintf(text, sizeof text, "Can't open book file %s: neither a Kelvane nor a PolyGlot book", path);
    else
        std::snprintf(text, sizeof text, "Can't open book file %s", path);
    return text;
}

// Comparing device and inode also finds the same file under another name or through a link. The
// second book is not considered.
bool Book::IsOpenFile(const char* path) const {
    FILE* open = file ? file : polyglot.file;
    struct stat a, b;
    if (!open || fstat(fileno(open), &a) != 0 || stat(path, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void Book::Follow(const MoveStruct* records, int plies) {
    if (!file) return;
    if (!fromStart) {
        inBook = 0;
        return;
    }
    Reset();
    for (int i = 0; i < plies && inBook; ++i) PlayMove(records[i].move);
}

void Book::Reset() {
    // Set before the file test, so that the game's origin is recorded even while no book is open.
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
    // Lowest byte first, whatever the machine's byte order: 291 (0x123) is stored as 23 01 00 00,
    // and -1 as four FF bytes.
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(next >> (8 * i));
    out[8] = entry.whiteWeight;
    out[9] = entry.blackWeight;
    out[10] = out[11] = 0;
}

void Book::DecodeEntry(const unsigned char* in, BookEntry& entry) {
    entry.move = static_cast<Move>(in[0] | in[1] << 8);
    uint32_t next = 0;
    for (int i = 0; i < 4; ++i) next |= static_cast<uint32_t>(in[4 + i]) << (8 * i);
    entry.next = static_cast<int32_t>(next);
    entry.whiteWeight = in[8];
    entry.blackWeight = in[9];
}

// The node goes through a local buffer, so count and entries keep their old contents on failure.
// An image under construction takes precedence over the open file.
int Book::ReadNode(int32_t offset, uint8_t& nodeCount, BookEntry* nodeEntries) {
    unsigned char buf[NODE_SIZE];
    if (offset < 0) return -1;
    if (image) {
        if (static_cast<size_t>(offset) + NODE_SIZE > image->size()) return -1;
        std::memcpy(buf, image->data() + offset, NODE_SIZE);
    } else if (std::fseek(file, offset, SEEK_SET) != 0 ||
               std::fread(buf, 1, NODE_SIZE, file) != static_cast<size_t>(NODE_SIZE)) {
        return -1;
    }
    // A count above eight, or a child that is not a later node: not a node of a book.
    if (!NodeIsValid(buf, offset)) return -1;
    nodeCount = buf[0];
    for (int k = 0; k < MAX_ENTRIES; ++k) DecodeEntry(buf + 1 + ENTRY_SIZE * k, nodeEntries[k]);
    return 0;
}

int Book::ReadNodeAt(int32_t offset, uint8_t& nodeCount, BookEntry* nodeEntries) {
    if (!file && !image) return -1;
    return ReadNode(offset, nodeCount, nodeEntries);
}

// Callers seek to the node first. The position is taken before reading because ReadNode needs the
// offset to check the children.
int Book::ReadMoves() {
    if (!file) return -1;
    const long offset = std::ftell(file);
    if (offset < 0 || offset > INT32_MAX) return -1;
    LockShared();
    const int r = ReadNode(static_cast<int32_t>(offset), count, entries);
    Unlock();
    return r;
}

void Book::LockShared() {
    // A second flock on the same descriptor converts the lock, so taking the shared one during an
    // insertion would give up the exclusive one.
    if (!exclusive) flock(fileno(file), LOCK_SH);
}

void Book::LockExclusive() {
    flock(fileno(file), LOCK_EX);
    exclusive = true;
}

void Book::Unlock() {
    // An insertion clears exclusive before its own call; until then nested reads cannot release
    // its lock.
    if (exclusive) return;
    flock(fileno(file), LOCK_UN);
}

int Book::GetNextMove(Move& move, const Position& position) {
    const int found = polyglot.IsOpen() ? polyglot.GetMove(position, move) : GetNextMove(move, position.side);
    return found ? found : second.GetMove(position, move);
}

int Book::OpenSecond(const char* path) {
    second.Close();
    if (!path[0]) return 0;
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return -1;
    struct stat info;
    if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(stream);
        return -1;
    }
    if (!PolyglotBook::Recognise(stream, static_cast<long>(info.st_size))) {
        std::fclose(stream);
        return -2;
    }
    second.Adopt(stream, static_cast<long>(info.st_size));
    return 0;
}

const char* Book::OpenSecondMessage(int status, const char* path) const {
    static char text[600];
    if (status == 0)
        std::snprintf(text, sizeof text, "Second book %s opened (PolyGlot, read-only)", path);
    else if (status == -2)
        std::snprintf(text, sizeof text, "Can't open second book file %s: not a PolyGlot book", path);
    else
        std::snprintf(text, sizeof text, "Can't open second book file %s", path);
    return text;
}

// Each move counts its weight plus one, so a weight of 0 can still be drawn. Weights 9, 4 and 0
// give shares 10, 5 and 1 of 16; r = 12 becomes 2, then -3, and picks the second move.
int Book::GetNextMove(Move& move, int side) {
    if (!inBook || count == 0) return 0;
    int sum = 0;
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
    // Without a child node this is the last book move. Otherwise the current node stays put until
    // PlayMove is given the move.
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
    // The book that answers the position is the one listed.
    if (polyglot.IsOpen()) {
        PolyglotBook::Choice choices[PolyglotBook::MAX_CHOICES];
        (polyglot.Moves(position, choices) > 0 ? polyglot : second).PrintMoves(position);
        return;
    }
    if (!inBook || count == 0) {
        PolyglotBook::Choice choices[PolyglotBook::MAX_CHOICES];
        // An empty node with no answer from the second book falls through and prints an empty pair
        // of brackets; the division by sum is then not reached.
        if (second.Moves(position, choices) > 0 || !inBook) {
            second.PrintMoves(position);
            return;
        }
    }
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
        // The chance is (w + 1) * 100 / sum, rounded down: weights 9, 4 and 0 show 62%, 31% and
        // 6%, which need not add up to 100.
        n += std::snprintf(line + n, sizeof line - n, "%s%s %u%%", i ? "," : "", text, (w * 100 + 100) / sum);
    }
    std::snprintf(line + n, sizeof line - n, ")\n");
    std::fputs(line, stdout);
}
