// The features the engine announces, the settings a GUI may change while the engine runs ("memory" and
// "option"), and the measured cost of a move that the time share keeps in reserve.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "eval/pawnhashtable.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"
#include "search/hashtable.h"

namespace {

// The options a GUI can set, as declared in the feature line.
const char* const kBookFile = "Book File";
const char* const kBookLearning = "Book Learning";
const char* const kTablebasePath = "Tablebase Path";
const char* const kTablebaseCache = "Tablebase Cache MB";
const char* const kMinOut = "Minimum Output Depth";
// xboard's Engine Output pane changes this one with its "fewer" and "more" words.
const char* const kMultiPv = "MultiPV";

constexpr int kMaxTablebaseCache = 65536;

int Clamp(long long v, int low, int high) { return static_cast<int>(v < low ? low : v > high ? high : v); }

}  // namespace

void InOut::PrintFeatures() {
    std::printf("feature setboard=1 san=0 analyze=1 myname=\"Kelvane 2.28\"\n");
    const InOut& s = inout;
    // sigterm=0: xboard would otherwise send SIGTERM right after "quit", while the engine may still be learning
    // the last game's result into the book; the engine always ends on "quit" and at the end of its input.
    std::printf("feature ping=1 sigint=0 sigterm=0 memory=1 nps=0 variants=\"normal\" option=\"%s -file %s\" "
                "option=\"%s -check %d\" option=\"%s -path %s\" option=\"%s -spin %d 0 %d\" "
                "option=\"%s -spin %d 0 64\" option=\"%s -spin %d 1 %d\"\n",
                kBookFile, s.bookPath, kBookLearning, s.bookLearning ? 1 : 0, kTablebasePath, s.egtbPath,
                kTablebaseCache, Clamp(static_cast<long long>(s.egtbCacheSize), 0, kMaxTablebaseCache),
                kMaxTablebaseCache, kMinOut, Clamp(s.minOut, 0, 64), kMultiPv, s.multiPv.load(),
                SearchTree::MAX_MULTI_PV);
}

void InOut::Memory(char* line) {
    const char* p = line + 6;
    int megabytes;
    if (!TextScan::Int(p, megabytes, 0, 1 << 20) || megabytes < 1) return;
    memoryLimit = megabytes;
    tablesPending = true;
    if (!game || !game->SearchRunning()) ApplyPendingSettings();
}

void InOut::Option(char* line) {
    // option NAME=VALUE: the name may hold blanks, the value runs to the line's end.
    const char* p = TextScan::SkipBlanks(line + 6);
    const char* eq = std::strchr(p, '=');
    size_t nameLength = eq ? static_cast<size_t>(eq - p) : std::strcspn(p, "\n");
    while (nameLength > 0 && TextScan::IsBlank(p[nameLength - 1])) --nameLength;
    char value[4096] = {};
    if (eq) {
        const char* v = eq + 1;
        size_t n = std::strcspn(v, "\n");
        while (n > 0 && TextScan::IsBlank(v[n - 1])) --n;
        std::memcpy(value, v, n < sizeof value - 1 ? n : sizeof value - 1);
    }
    auto is = [&](const char* name) { return nameLength == std::strlen(name) && !std::strncmp(p, name, nameLength); };
    const char* v = value;
    long long number = 0;
    const bool isNumber = TextScan::Number(v, number);
    if (is(kBookFile)) {
        std::strcpy(bookPath, value);
        if (bookPath[0] == 0) {
            book.Open("");  // closes the book
        } else if (book.Open(bookPath) < 0) {
            std::printf("Can't open book file %s\n", bookPath);
        } else {
            std::printf("Book %s opened\n", bookPath);
        }
    } else if (is(kBookLearning)) {
        bookLearning = isNumber && number == 1;
    } else if (is(kTablebasePath)) {
        std::strcpy(egtbPath, value);
        tablebasesPending = true;
    } else if (is(kTablebaseCache)) {
        if (!isNumber) return;
        egtbCacheSize = static_cast<unsigned long>(Clamp(number, 0, kMaxTablebaseCache));
        tablebasesPending = true;
    } else if (is(kMinOut)) {
        if (isNumber) minOut = Clamp(number, -1000000, 1000000);
    } else if (is(kMultiPv)) {
        if (!isNumber) return;
        multiPv = Clamp(number, 1, SearchTree::MAX_MULTI_PV);
        // A running analysis starts again with the new number of lines.
        if (mode == MODE_ANALYZE && game && game->SearchRunning()) {
            game->StopST();
            Reanalyze();
        }
    } else {
        std::printf("Error (unknown option): %.*s\n", static_cast<int>(nameLength < 64 ? nameLength : 64), p);
        return;
    }
    if (!game || !game->SearchRunning()) ApplyPendingSettings();
}

void InOut::ApplyPendingSettings() {
    if (tablesPending) {
        tablesPending = false;
        // The pawn table keeps its configured size where it fits (and gets it back when a later limit is
        // larger); the transposition table takes the rest, at most HASH_SIZE's upper limit.
        const long long cache = egtbPath[0] ? static_cast<long long>(egtbCacheSize) : 0;
        const int wanted = configuredPawnHashSize;
        const int pawn = Clamp(memoryLimit / 8 < wanted ? memoryLimit / 8 : wanted, 1, 4);
        const int hash = Clamp(memoryLimit - pawn - cache, 1, 256);
        if (hash != hashSize || !hashTable) {
            delete hashTable;
            hashTable = new HashTable(hash);
            hashSize = hash;
        }
        if (pawn != pawnHashSize || !pawnHashTable) {
            delete pawnHashTable;
            pawnHashTable = new PawnHashTable(pawn);
            pawnHashSize = pawn;
        }
    }
    if (tablebasesPending) {
        tablebasesPending = false;
        if (reloadTablebases) reloadTablebases();
    }
}

void InOut::NoteMoveOverhead(int64_t ms) {
    // A slowly decaying maximum: a slow move counts at once, and fades over the next moves.
    const int sample = static_cast<int>(ms < 0 ? 0 : ms > 2000 ? 2000 : ms);
    const int decayed = moveOverhead * 7 / 8;
    moveOverhead = sample > decayed ? sample : decayed;
}
