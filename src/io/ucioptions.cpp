// The UCI options: "setoption name <id> [value <x>]", read into the settings table (io/optiontable.cpp), and
// the table size and book changes that the table's UCI rows call.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "book/book.h"
#include "io/inout.h"
#include "io/optiontable.h"
#include "io/textscan.h"
#include "io/uci.h"
#include "search/hashtable.h"

namespace {

// Letter case is ignored, so hash and Hash name the same option.
bool Is(const char* word, const char* name) { return strcasecmp(word, name) == 0; }

}  // namespace

// The new table is allocated before the old one is freed, so for a moment both take memory. A
// running search must have ended before this call: Finish still looks up the ponder move in the
// table.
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
    // 65536 entries count as one megabyte, so 2097152 entries give 32. hashSize then records what
    // was obtained, not what was asked.
    const int got = static_cast<int>(table->count / 65536u);
    if (got != megabytes) InfoString("Hash table of %d MB not available, %d MB used", megabytes, got);
    inout.hashSize = got;
    if (debug) InfoString("Hash entries = %u", table->count);
}

void Uci::OpenBook(const char* path) {
    if (path[0] == 0 || Is(path, "<empty>")) {
        bookFile[0] = 0;
        inout.bookPath[0] = 0;
        book.Close();
        return;
    }
    if (std::strlen(path) >= sizeof bookFile) {
        InfoString("book file name too long");
        return;
    }
    std::snprintf(bookFile, sizeof bookFile, "%s", path);
    std::snprintf(inout.bookPath, sizeof inout.bookPath, "%s", path);
    const int status = book.Open(path);
    if (status != 0) bookFile[0] = 0;
    InfoString("%s", book.OpenMessage(status, path));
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
    const OptionTable::Row* row = OptionTable::Find(OptionTable::FROM_UCI, name);
    if (!row) {
        InfoString("unknown option %s", name);
        return;
    }
    OptionTable::Set(inout, *row, OptionTable::FROM_UCI, value);
}
