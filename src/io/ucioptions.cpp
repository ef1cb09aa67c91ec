// The UCI options: "setoption name <id> [value <x>]" for the table size, the book, learning and the output depth.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "book/book.h"
#include "eval/pawnhashtable.h"
#include "io/inout.h"
#include "io/textscan.h"
#include "io/uci.h"
#include "search/hashtable.h"
#include "tablebase/egtbprobe.h"

namespace {

bool Is(const char* word, const char* name) { return strcasecmp(word, name) == 0; }

// true/false as a check box sends them; -1 for anything else.
int CheckValue(const char* value) {
    if (Is(value, "true")) return 1;
    if (Is(value, "false")) return 0;
    return -1;
}

}  // namespace

void Uci::ResizeHash(int megabytes) {
    HashTable* table = new HashTable(megabytes, false);
    if (table->entries == nullptr) {
        // The old table stays: playing on with it beats playing without one.
        delete table;
        InfoString("no memory for a %d MB table: the table keeps %u entries", megabytes, hashTable ? hashTable->count : 0u);
        return;
    }
    delete hashTable;
    hashTable = table;
    const int got = static_cast<int>(table->count / 65536u);
    if (got != megabytes) InfoString("Hash table of %d MB not available, %d MB used", megabytes, got);
    inout.hashSize = got;
    if (debug) InfoString("Hash entries = %u", table->count);
}

void Uci::OpenBook(const char* path) {
    if (path[0] == 0 || Is(path, "<empty>")) {
        bookFile[0] = 0;
        inout.bookPath[0] = 0;
        return;
    }
    if (std::strlen(path) >= sizeof bookFile) {
        InfoString("book file name too long");
        return;
    }
    std::snprintf(bookFile, sizeof bookFile, "%s", path);
    std::snprintf(inout.bookPath, sizeof inout.bookPath, "%s", path);
    if (book.Open(path) < 0) {
        bookFile[0] = 0;
        InfoString("Can't open book file %s", path);
    } else {
        InfoString("Book %s opened", path);
    }
    // The book starts at its root: the next position is played into it from the start.
    forceReplay = true;
}

void Uci::SetOption(int first) {
    if (first >= tokenCount || !Is(tokens[first], "name")) {
        InfoString("setoption needs a name");
        return;
    }
    // The name may have blanks; the value is the rest of the line as it was sent.
    char name[256] = {};
    int used = 0;
    int i = first + 1;
    for (; i < tokenCount && !Is(tokens[i], "value"); ++i) {
        if (used >= static_cast<int>(sizeof name) - 1) continue;
        const int n = std::snprintf(name + used, sizeof name - static_cast<size_t>(used), "%s%s", used ? " " : "", tokens[i]);
        used = n < 0 ? used : used + n >= static_cast<int>(sizeof name) ? static_cast<int>(sizeof name) - 1 : used + n;
    }
    char value[4096] = {};
    if (i + 1 < tokenCount) {
        const char* begin = raw + (tokens[i + 1] - line);
        const char* last = raw + (tokens[tokenCount - 1] - line) + std::strlen(tokens[tokenCount - 1]);
        std::snprintf(value, sizeof value, "%.*s", static_cast<int>(last - begin), begin);
    }
    const char* p = value;
    long long number = 0;
    const bool isNumber = TextScan::Number(p, number) && *TextScan::SkipBlanks(p) == 0;
    const int check = CheckValue(value);

    if (Is(name, "Hash")) {
        if (!isNumber) {
            InfoString("Hash needs a number of megabytes");
            return;
        }
        EndSearch();
        ResizeHash(static_cast<int>(number < MIN_HASH_MB ? MIN_HASH_MB : number > MAX_HASH_MB ? MAX_HASH_MB : number));
    } else if (Is(name, "Clear Hash")) {
        EndSearch();
        if (hashTable) hashTable->ResetHash();
        if (pawnHashTable) pawnHashTable->ResetPawnHash();
    } else if (Is(name, "MinOut")) {
        if (!isNumber) {
            InfoString("MinOut needs a number");
            return;
        }
        inout.minOut = static_cast<int>(number < 0 ? 0 : number > 64 ? 64 : number);
    } else if (Is(name, "BookFile")) {
        EndSearch();
        OpenBook(value);
    } else if (Is(name, "Ponder") || Is(name, "OwnBook") || Is(name, "BookLearning")) {
        if (check < 0) {
            InfoString("%s needs true or false", name);
            return;
        }
        if (Is(name, "Ponder"))
            ponderOption = check;
        else if (Is(name, "OwnBook"))
            ownBook = check;
        else
            inout.bookLearning = check;
    } else if (Is(name, "MultiPV") || Is(name, "Move Overhead")) {
        if (!isNumber) {
            InfoString("%s needs a number", name);
            return;
        }
        if (Is(name, "MultiPV"))
            inout.multiPv = static_cast<int>(number < 1 ? 1 : number > MAX_MULTI_PV ? MAX_MULTI_PV : number);
        else
            moveOverhead = static_cast<int>(number < 0 ? 0 : number > MAX_MOVE_OVERHEAD ? MAX_MOVE_OVERHEAD : number);
    } else if (Is(name, "UCI_AnalyseMode")) {
        if (check < 0) {
            InfoString("%s needs true or false", name);
            return;
        }
        analyseMode = check;
    } else if (Is(name, "GaviotaTbPath") || Is(name, "GaviotaTbCache")) {
        if (Is(name, "GaviotaTbCache") && !isNumber) {
            InfoString("GaviotaTbCache needs a number of megabytes");
            return;
        }
        EndSearch();
        if (Is(name, "GaviotaTbCache")) {
            inout.egtbCacheSize = static_cast<unsigned long>(number < 1 ? 1 : number > MAX_TB_CACHE_MB ? MAX_TB_CACHE_MB : number);
        } else if (std::strlen(value) >= sizeof inout.egtbPath) {
            InfoString("tablebase path too long");
            return;
        } else {
            std::snprintf(inout.egtbPath, sizeof inout.egtbPath, "%s", Is(value, "<empty>") ? "" : value);
        }
        EGTBProbe::Restart(inout.egtbPath, inout.egtbCacheSize, false);
        if (egtbProbe) InfoString("Egtbs initializated(%d), cache %luM", egtbProbe->menCount, inout.egtbCacheSize);
    } else {
        InfoString("unknown option %s", name);
    }
}
