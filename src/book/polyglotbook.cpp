// PolyGlot books: recognising the file, the binary search for a position's entries, the move decoding
// and the weighted choice.
#include "book/polyglotbook.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "book/polyglotkey.h"

namespace {

// Shifting the earlier bytes up makes the first byte the most significant whatever the host's byte
// order: bytes 1, 2 give 1 * 256 + 2 = 258. At most 8 bytes fit the result.
uint64_t BigEndian(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

}  // namespace

bool PolyglotBook::Recognise(FILE* stream, long size) {
    if (size <= 0 || size % ENTRY_SIZE != 0) return false;
    // The whole file is read once: a binary search in keys out of order would find nothing reliably.
    static unsigned char buf[ENTRY_SIZE * 4096];
    // pread takes its own offset, so the check leaves the descriptor's file position where it was.
    const int fd = fileno(stream);
    // The last key carries over from one buffer to the next, so the order is also checked across
    // their border. The buffer holds whole entries, so none is split.
    uint64_t last = 0;
    for (long at = 0; at < size;) {
        const long want = size - at < static_cast<long>(sizeof buf) ? size - at : static_cast<long>(sizeof buf);
        const ssize_t got = pread(fd, buf, static_cast<size_t>(want), at);
        if (got != want) return false;
        for (long i = 0; i < want; i += ENTRY_SIZE) {
            const uint64_t key = BigEndian(buf + i, 8);
            // Equal keys pass, since one position may have several entries in a row.
            const unsigned move = static_cast<unsigned>(BigEndian(buf + i + 8, 2));
            // Keys in order, and every move goes somewhere (a file of zeros is no book).
            if (key < last || (move & 0xFFF) >> 6 == (move & 63) || (move >> 12) > 4) return false;
            last = key;
        }
        at += want;
    }
    return true;
}

// The book owns the stream from here on: Close, called by the destructor too, closes it.
void PolyglotBook::Adopt(FILE* stream, long size) {
    Close();
    file = stream;
    entries = size / ENTRY_SIZE;
}

void PolyglotBook::Close() {
    if (file) std::fclose(file);
    file = nullptr;
    entries = 0;
}

// The outputs are set only when all 16 bytes were read; the last four bytes of the entry are
// ignored.
bool PolyglotBook::ReadEntry(long index, uint64_t& key, unsigned& move, unsigned& weight) const {
    unsigned char buf[ENTRY_SIZE];
    if (pread(fileno(file), buf, ENTRY_SIZE, static_cast<off_t>(index) * ENTRY_SIZE) != ENTRY_SIZE) return false;
    key = BigEndian(buf, 8);
    move = static_cast<unsigned>(BigEndian(buf + 8, 2));
    weight = static_cast<unsigned>(BigEndian(buf + 10, 2));
    return true;
}

// The fields become a move text that is looked up among the legal moves, so a stale or foreign
// entry yields NOMOVE. For example 796 = 4 + 3 * 8 + 4 * 64 + 1 * 512 is e2e4.
Move PolyglotBook::Decode(Position& position, unsigned bookMove) {
    const int toFile = bookMove & 7, toRow = (bookMove >> 3) & 7;
    const int fromFile = (bookMove >> 6) & 7, fromRow = (bookMove >> 9) & 7;
    const int promotion = (bookMove >> 12) & 7;
    char text[6] = {static_cast<char>('a' + fromFile), static_cast<char>('1' + fromRow),
                    static_cast<char>('a' + toFile), static_cast<char>('1' + toRow), 0, 0};
    // This must come before the lookup below, whose string has letters only up to index 4.
    if (promotion > 4) return NOMOVE;
    if (promotion) text[4] = " nbrq"[promotion];
    // Castling is written as the king taking its own rook: e1h1 is e1g1, e1a1 is e1c1.
    const int from = fromRow * 8 + fromFile;
    // No king steps from the e-file to a corner, so the rewriting cannot hide an ordinary king
    // move.
    if (from == position.KingSquare(position.side) && fromFile == 4 && (fromRow == 0 || fromRow == 7) && toRow == fromRow) {
        if (toFile == 7) text[2] = 'g';
        if (toFile == 0) text[2] = 'c';
    }
    Move list[MAX_MOVES];
    const int n = position.LegalMoves(list);
    for (int i = 0; i < n; ++i) {
        char written[8] = "";
        position.MoveToStringLong(list[i], written);
        if (std::strcmp(written, text) == 0) return list[i];
    }
    return NOMOVE;
}

// The caller's array needs room for MAX_CHOICES elements.
int PolyglotBook::Moves(const Position& position, Choice* out) const {
    if (!file || entries == 0) return 0;
    const uint64_t key = polyglot::Key(position);
    long lo = 0, hi = entries;
    uint64_t k;
    unsigned move, weight;
    // Finds the first entry whose key is not below the wanted one; an equal key moves hi, not lo.
    // With keys 3, 5, 5, 9 and 5 wanted, mid runs 2, 1, 0 and lo ends at 1.
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        if (!ReadEntry(mid, k, move, weight)) return 0;
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Decode takes a non-const position, so it works on a copy.
    Position scratch = position;
    int n = 0;
    for (long i = lo; i < entries && n < MAX_CHOICES; ++i) {
        if (!ReadEntry(i, k, move, weight) || k != key) break;
        const Move m = Decode(scratch, move);
        if (m == NOMOVE) continue;
        out[n].move = m;
        out[n].weight = weight;
        ++n;
    }
    return n;
}

int PolyglotBook::GetMove(const Position& position, Move& move) const {
    Choice choices[MAX_CHOICES];
    const int n = Moves(position, choices);
    unsigned long sum = 0;
    for (int i = 0; i < n; ++i) sum += choices[i].weight;
    // Covers both no moves and all weights zero, and keeps the remainder below from dividing by
    // zero.
    if (sum == 0) return 0;
    // r lies in 0 to sum - 1, and the move that takes it below zero wins. With weights 3, 0, 1, r
    // = 2 picks the first and r = 3 the third.
    long r = static_cast<long>(static_cast<unsigned long>(std::rand()) % sum);
    for (int i = 0; i < n; ++i) {
        r -= static_cast<long>(choices[i].weight);
        if (r < 0) {
            move = choices[i].move;
            return 1;
        }
    }
    return 0;
}

void PolyglotBook::PrintMoves(const Position& position) const {
    Choice choices[MAX_CHOICES];
    const int n = Moves(position, choices);
    if (n == 0) return;
    unsigned long sum = 0;
    for (int i = 0; i < n; ++i) sum += choices[i].weight;
    // A move takes at most 13 characters with comma, blank and percentage, and the head 30, so the
    // line always fits.
    char line[MAX_CHOICES * 16 + 64];
    int used = std::snprintf(line, sizeof line, "  %2d %7d %6d %8d (", 0, 0, 0, 0);
    for (int i = 0; i < n; ++i) {
        char text[8] = "";
        position.MoveToStringLong(choices[i].move, text);
        // The share in whole percent, rounded as polyglot's own listing rounds it (a half to even).
        const double share = sum ? choices[i].weight * 100.0 / static_cast<double>(sum) : 0.0;
        used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "%s%s %.0f%%", i ? "," : "", text, share);
    }
    std::snprintf(line + used, sizeof line - static_cast<size_t>(used), ")\n");
    std::fputs(line, stdout);
}
