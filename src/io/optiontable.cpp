// The table of settings and the reading, cutting and announcing that every road to a setting shares.
#include "io/optiontable.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "book/book.h"
#include "eval/pawnhashtable.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"
#include "io/uci.h"
#include "search/hashtable.h"
#include "search/searchpool.h"
#include "tablebase/egtbprobe.h"

namespace {

// Looks up a setting by the name its sender uses, reads the sent text as the row's type and runs
// the row's apply action on it. Find picks the row, and Set builds a Change and hands it to apply;
// StoreDefaults skips the reading and hands over the default itself. The two listing functions go
// the other way and ask current for the value in force. The rows hold no live values: those are in
// the InOut passed in or behind Uci::active. The source in the Change decides whether an action
// just stores or also touches the search, the tables and the book.
bool Runtime(const OptionTable::Change& c) { return c.source == OptionTable::FROM_XBOARD || c.source == OptionTable::FROM_UCI; }

// A UCI change that touches the tables or the book waits for a running search to end.
void EndUciSearch(const OptionTable::Change& c) {
    // The rows call this before they overwrite a path or cache size or reset a table, so the
    // search is ended before its data changes. Changes from xboard, the file or the defaults pass
    // through without effect.
    if (c.source == OptionTable::FROM_UCI && Uci::active) Uci::active->EndSearch();
}

// Restarts with both the path and the cache size from io, whichever of the two changed, so the new
// value must be stored before the call.
void RestartTablebasesUci(const InOut& io) {
    EGTBProbe::Restart(io.egtbPath, io.egtbCacheSize, false);
    // The pointer is looked at again after the restart, as it may be null then; in that case
    // neither line is printed.
    if (egtbProbe) EGTBProbe::PrintDamaged("info string ");
    if (egtbProbe)
        Uci::InfoString("Egtbs initializated(%d), cache %luM", egtbProbe->menCount, egtbProbe->cacheMegabytes);
}

void OpenBookXboard(const InOut& io) {
    // An empty path closes the book without a message and without following the game.
    if (io.bookPath[0] == 0) {
        book.Open("");  // closes the book
        return;
    }
    // The inner Open runs first, and its result chooses the message.
    std::printf("%s\n", book.OpenMessage(book.Open(io.bookPath), io.bookPath));
    // Opened during a game, the book picks up where the game stands.
    if (io.game) book.Follow(io.game->moves, io.game->ply);
}

// A running xboard analysis starts again, so that a new number of lines shows at once.
void RestartAnalysis(InOut& io) {
    // Outside a running analysis nothing restarts here. The caller has already stored the new
    // number in io.
    if (io.mode != MODE_ANALYZE || !io.game || !io.game->SearchRunning()) return;
    io.game->StopST();
    io.game->Analyze(io.maxDepth);
}

}  // namespace

// clang-format off
const OptionTable::Row OptionTable::kRows[] = {
    {"HASH_SIZE", nullptr, nullptr, "Hash", SPIN, 32, 1, 1024, "megabytes",
     [](const InOut& io, long long& n, const char*&) { n = io.hashSize; },
     [](const Change& c) {
         // In UCI mode the size goes to ResizeHash and io.hashSize is not written here. The search
         // must end first, because it uses the table being resized.
         if (c.source == FROM_UCI && Uci::active) {
             Uci::active->EndSearch();
             Uci::active->ResizeHash(static_cast<int>(c.number));
         } else {
             c.io.hashSize = static_cast<int>(c.number);
         }
     }},
    {"PAWN_HASH_SIZE", nullptr, nullptr, nullptr, SPIN, 2, 1, 4, "megabytes",
     [](const InOut& io, long long& n, const char*&) { n = io.configuredPawnHashSize; },
     [](const Change& c) { c.io.pawnHashSize = c.io.configuredPawnHashSize = static_cast<int>(c.number); }},
    {nullptr, nullptr, nullptr, "Clear Hash", BUTTON, 0, 0, 0, nullptr,
     [](const InOut&, long long&, const char*&) {},
     [](const Change& c) {
         // A button has no value to store, so only a press from a running GUI does anything.
         if (!Runtime(c)) return;
         EndUciSearch(c);
         // Either table may be absent, so each pointer is tested by itself.
         if (hashTable) hashTable->ResetHash();
         if (pawnHashTable) pawnHashTable->ResetPawnHash();
     }},
    {nullptr, nullptr, nullptr, "Ponder", CHECK, 0, 0, 1, nullptr,
     [](const InOut&, long long& n, const char*&) { n = Uci::active && Uci::active->ponderOption; },
     [](const Change& c) { if (Uci::active) Uci::active->ponderOption = c.number != 0; }},
    {nullptr, nullptr, nullptr, "OwnBook", CHECK, 1, 0, 1, nullptr,
     [](const InOut&, long long& n, const char*&) { n = !Uci::active || Uci::active->ownBook; },
     [](const Change& c) { if (Uci::active) Uci::active->ownBook = c.number != 0; }},
    {"BOOK_PATH", "Book_File", "Book File", "BookFile", FILE_NAME, 0, 0, 0, nullptr,
     [](const InOut& io, long long&, const char*& t) { t = io.bookPath; },
     [](const Change& c) {
         // In UCI mode the text goes straight to OpenBook; StorePath is bypassed and io.bookPath
         // is not written here.
         if (c.source == FROM_UCI && Uci::active) {
             Uci::active->EndSearch();
             Uci::active->OpenBook(c.text);
             return;
         }
         // When StorePath refuses the path, the action ends and no book is opened.
         if (!InOut::StorePath(c.io.bookPath, sizeof c.io.bookPath, c, "book file")) return;
         if (c.source == FROM_XBOARD) OpenBookXboard(c.io);
     }},
    {"BOOK_PATH2", "Book_File_2", nullptr, "BookFile2", FILE_NAME, 0, 0, 0, nullptr,
     [](const InOut& io, long long&, const char*& t) { t = io.bookPath2; },
     [](const Change& c) {
         EndUciSearch(c);
         if (!InOut::StorePath(c.io.bookPath2, sizeof c.io.bookPath2, c, "second book file")) return;
         if (!Runtime(c)) return;
         const int status = book.OpenSecond(c.io.bookPath2);
         // OpenSecond has already been called with the empty path; only the message is left out.
         if (!c.io.bookPath2[0]) return;
         if (c.source == FROM_UCI)
             Uci::InfoString("%s", book.OpenSecondMessage(status, c.io.bookPath2));
         else
             std::printf("%s\n", book.OpenSecondMessage(status, c.io.bookPath2));
     }},
    {"BOOKLEARNING", "Book_Learning", "Book Learning", "BookLearning", CHECK, 1, 0, 1, nullptr,
     [](const InOut& io, long long& n, const char*&) { n = io.bookLearning; },
     [](const Change& c) { c.io.bookLearning = static_cast<int>(c.number); }},
    {"MINOUT", "Minimum_Output_Depth", "Minimum Output Depth", "MinOut", SPIN, 4, 0, 64, nullptr,
     [](const InOut& io, long long& n, const char*&) { n = io.minOut; },
     [](const Change& c) { c.io.minOut = static_cast<int>(c.number); }},
    {"EGTB_PATH", "Tablebase_Path", "Tablebase Path", "GaviotaTbPath", FOLDER, 0, 0, 0, nullptr,
     [](const InOut& io, long long&, const char*& t) { t = io.egtbPath; },
     [](const Change& c) {
         EndUciSearch(c);
         if (!InOut::StorePath(c.io.egtbPath, sizeof c.io.egtbPath, c, "tablebase folder")) return;
         // xboard's "option" command does not stop a running search, so the restart is only marked
         // as pending here. UCI has ended its search above and restarts at once.
         if (c.source == FROM_XBOARD) c.io.tablebasesPending = true;
         if (c.source == FROM_UCI) RestartTablebasesUci(c.io);
     }},
    {"EGTB_CACHE_SIZE", "Tablebase_Cache_MB", "Tablebase Cache MB", "GaviotaTbCache", SPIN, 8, 1, EGTBProbe::MAX_CACHE_MEGABYTES, "megabytes",
     [](const InOut& io, long long& n, const char*&) { n = static_cast<long long>(io.egtbCacheSize); },
     [](const Change& c) {
         EndUciSearch(c);
         // The number is at least 1, from the default or from the cut in Set, so the cast to an
         // unsigned type never meets a negative value.
         c.io.egtbCacheSize = static_cast<unsigned long>(c.number);
         if (c.source == FROM_XBOARD) c.io.tablebasesPending = true;
         if (c.source == FROM_UCI) RestartTablebasesUci(c.io);
     }},
    {"DEBUG", nullptr, nullptr, nullptr, CHECK, 0, 0, 1, nullptr,
     [](const InOut& io, long long& n, const char*&) { n = io.debug; },
     [](const Change& c) { c.io.debug = static_cast<int>(c.number); }},
    {"LIMIT_STRENGTH", "Limit_Strength", nullptr, "UCI_LimitStrength", CHECK, 0, 0, 1, nullptr,
     [](const InOut& io, long long& n, const char*&) { n = io.limitStrength; },
     [](const Change& c) { c.io.limitStrength = static_cast<int>(c.number); }},
    {"ELO", "Elo", nullptr, "UCI_Elo", SPIN, SearchSettings::MAX_ELO, SearchSettings::MIN_ELO, SearchSettings::MAX_ELO, nullptr,
     [](const InOut& io, long long& n, const char*&) { n = io.elo; },
     [](const Change& c) { c.io.elo = static_cast<int>(c.number); }},
    // xboard sets it with "cores N" (feature smp=1), not as an option of its dialog.
    {"THREADS", nullptr, "cores", "Threads", SPIN, 1, 1, SearchPool::MAX_THREADS, nullptr,
     [](const InOut& io, long long& n, const char*&) { n = io.threads; },
     [](const Change& c) {
         c.io.threads = static_cast<int>(c.number);
         // A count changed during a search takes effect when the next one starts.
         if (Runtime(c)) searchPool.SetThreads(c.io.threads);
         // Under xboard's memory limit the tables follow the count (a pawn table for every thread).
         if (Runtime(c) && c.io.memoryLimit > 0) {
             // "cores" may arrive in the middle of a search, and the tables must not change under
             // it. The flag then stays set, and Execute calls ApplyPendingSettings after it has
             // stopped a search; with no search running it is done now.
             c.io.tablesPending = true;
             if (!c.io.game || !c.io.game->SearchRunning()) c.io.ApplyPendingSettings();
         }
     }},
    // Best lines a search shows; xboard's Engine Output pane changes it with its words "fewer" and "more".
    {"MULTIPV", "MultiPV", nullptr, "MultiPV", SPIN, 1, 1, SearchTree::MAX_MULTI_PV, nullptr,
     [](const InOut& io, long long& n, const char*&) { n = io.multiPv; },
     [](const Change& c) {
         c.io.multiPv = static_cast<int>(c.number);
         if (c.source == FROM_XBOARD) RestartAnalysis(c.io);
     }},
    // What UCI keeps back per move for the GUI and the pipe, beyond the engine's own cost it measures.
    {nullptr, nullptr, nullptr, "Move Overhead", SPIN, Uci::DEFAULT_MOVE_OVERHEAD, 0, Uci::MAX_MOVE_OVERHEAD, "milliseconds",
     [](const InOut&, long long& n, const char*&) { n = Uci::active ? Uci::active->moveOverhead : Uci::DEFAULT_MOVE_OVERHEAD; },
     [](const Change& c) { if (Uci::active) Uci::active->moveOverhead = static_cast<int>(c.number); }},
    // The GUI analyses: the book is never asked.
    {nullptr, nullptr, nullptr, "UCI_AnalyseMode", CHECK, 0, 0, 1, nullptr,
     [](const InOut&, long long& n, const char*&) { n = Uci::active && Uci::active->analyseMode; },
     [](const Change& c) { if (Uci::active) Uci::active->analyseMode = c.number != 0; }},
};
// clang-format on
const int OptionTable::kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// May return null when the row does not exist for the source. The thread count has only the older
// xboard name, so xboard messages call it "cores".
const char* OptionTable::NameFor(const Row& row, Source source) {
    switch (source) {
        case FROM_XBOARD: return row.xboardName ? row.xboardName : row.xboardOldName;
        case FROM_UCI: return row.uciName;
        default: return row.iniKey;
    }
}

const OptionTable::Row* OptionTable::Find(Source source, const char* name, size_t length) {
    auto same = [&](const char* known, bool anyCase) {
        // Lengths are compared first, so a name that merely begins another does not match:
        // "Book_File" (9 characters) is not taken for "Book_File_2" (11). A null name matches
        // nothing, which hides the row from that source.
        if (!known || std::strlen(known) != length) return false;
        return anyCase ? strncasecmp(known, name, length) == 0 : std::strncmp(known, name, length) == 0;
    };
    for (const Row& row : kRows) {
        const bool found = source == FROM_XBOARD ? same(row.xboardName, false) || same(row.xboardOldName, false)
                           : source == FROM_UCI  ? same(row.uciName, true)
                                                 : same(row.iniKey, false);
        if (found) return &row;
    }
    return nullptr;
}

const OptionTable::Row* OptionTable::Find(Source source, const char* name) { return Find(source, name, std::strlen(name)); }

void OptionTable::Note(Source source, const char* format, ...) {
    char text[4200];
    va_list args;
    va_start(args, format);
    // Text beyond 4199 characters is cut off, and the result is still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (source == FROM_UCI) {
        // Passed as an argument, not as the format, so a percent sign in a path or value is
        // printed as it is.
        Uci::InfoString("%s", text);
        return;
    }
    // A line break inside the text would let the rest of it go out as a line without the leading
    // "#", so breaks become blanks.
    for (char* p = text; *p; ++p)
        if (*p == '\n' || *p == '\r') *p = ' ';
    std::printf("# %s\n", text);
}

// True means that the value was read and apply was called. A refusal inside apply, such as a path
// StorePath turns down, is not passed back.
bool OptionTable::Set(InOut& io, const Row& row, Source source, const char* value, const char* fileName) {
    const char* name = NameFor(row, source);
    Change change{io, source, 0, value ? value : "", fileName};
    if (row.type == SPIN) {
        // Number moves p past the digits while change.text keeps the whole value. "64 MB" gives 64
        // from the file or xboard, but UCI refuses it because "MB" is left over.
        const char* p = change.text;
        long long number = 0;
        // UCI sends exactly a number; the file and xboard read one from the start of the value.
        const bool ok = TextScan::Number(p, number) && (source != FROM_UCI || *TextScan::SkipBlanks(p) == 0);
        if (!ok) {
            if (row.unit)
                Note(source, "%s needs a number of %s", name, row.unit);
            else
                Note(source, "%s needs a number", name);
            return false;
        }
        if (number < row.min || number > row.max) {
            // A number outside the range is still applied, at the nearer end: Hash 5000 becomes
            // 1024 and Hash 0 becomes 1.
            const long long cut = number < row.min ? row.min : row.max;
            Note(source, "%s %lld is out of range %lld to %lld: %lld used", name, number, row.min, row.max, cut);
            number = cut;
        }
        change.number = number;
    } else if (row.type == CHECK) {
        const char* t = TextScan::SkipBlanks(change.text);
        // n leaves out trailing blanks without changing the text, so the words below are compared
        // by length: "True " counts as 4 characters and matches "true".
        size_t n = std::strlen(t);
        while (n > 0 && TextScan::IsBlank(t[n - 1])) --n;
        auto is = [&](const char* word) { return std::strlen(word) == n && strncasecmp(t, word, n) == 0; };
        if (is("true") || is("1")) {
            change.number = 1;
        } else if (is("false") || is("0")) {
            change.number = 0;
        } else if (source == FROM_UCI) {
            // The setting keeps its old value, since apply is not reached.
            Note(source, "%s needs true or false", name);
            return false;
        } else {
            // The file and xboard: exactly 1 switches it on, anything else off.
            const char* p = t;
            long long number = 0;
            // "on" holds no number and "2" is not 1, so both give 0, while "1 x" gives 1. The note
            // tells the user which way it went.
            change.number = TextScan::Number(p, number) && number == 1;
            Note(source, "%s takes 1 or 0: %s is read as %lld", name, change.text, change.number);
        }
    }
    // File, folder and text values arrive here unread and untrimmed; checking them is left to the
    // row's action.
    row.apply(change);
    return true;
}

void OptionTable::StoreDefaults(InOut& io, bool withKey) {
    for (const Row& row : kRows) {
        // With withKey false this leaves the rows known only to UCI, such as Ponder and Move
        // Overhead. Buttons are skipped because applying one would be a press.
        if ((row.iniKey != nullptr) != withKey || row.type == BUTTON) continue;
        // This does not go through Set, so nothing cuts the default: the table itself must keep it
        // between min and max. Text rows get an empty string.
        row.apply(Change{io, FROM_DEFAULT, row.defaultValue, "", nullptr});
    }
}

int OptionTable::XboardOptions(const InOut& io, char* out, int size) {
    int n = 0;
    out[0] = 0;
    for (const Row& row : kRows) {
        // A row with only an older name is not announced, though Find still accepts that name.
        if (!row.xboardName || n >= size) continue;
        long long number = 0;
        const char* text = "";
        // current fills in just the one of number and text that suits the row's type, so both need
        // a starting value.
        row.current(io, number, text);
        int w = 0;
        const int room = size - n;
        switch (row.type) {
            case SPIN: w = std::snprintf(out + n, room, " option=\"%s -spin %lld %lld %lld\"", row.xboardName, number, row.min, row.max); break;
            case CHECK: w = std::snprintf(out + n, room, " option=\"%s -check %d\"", row.xboardName, number ? 1 : 0); break;
            case BUTTON: w = std::snprintf(out + n, room, " option=\"%s -button\"", row.xboardName); break;
            case FILE_NAME: w = std::snprintf(out + n, room, " option=\"%s -file %s\"", row.xboardName, text); break;
            case FOLDER: w = std::snprintf(out + n, room, " option=\"%s -path %s\"", row.xboardName, text); break;
            case TEXT: w = std::snprintf(out + n, room, " option=\"%s -string %s\"", row.xboardName, text); break;
        }
        // snprintf returns the length the whole option needs, without the final zero. With room
        // for 40 bytes, a length of 39 fits and 40 does not.
        if (w < 0 || w >= room) {
            out[n] = 0;  // an option that does not fit is left out whole
            continue;
        }
        // n moves on only after a complete option, so the next one overwrites a piece that was
        // cut, and a later, shorter option may still fit.
        n += w;
    }
    return n;
}

void OptionTable::PrintUciOptions(const InOut& io) {
    for (const Row& row : kRows) {
        if (!row.uciName) continue;
        long long number = 0;
        const char* text = "";
        // The value in force is printed as the default, so a GUI sees what the configuration file
        // set, not the table's own default.
        row.current(io, number, text);
        switch (row.type) {
            case SPIN: std::printf("option name %s type spin default %lld min %lld max %lld\n", row.uciName, number, row.min, row.max); break;
            case CHECK: std::printf("option name %s type check default %s\n", row.uciName, number ? "true" : "false"); break;
            case BUTTON: std::printf("option name %s type button\n", row.uciName); break;
            case FILE_NAME:
            case FOLDER:
            // An empty text is written as a visible word, so that the line does not end right
            // after "default".
            case TEXT: std::printf("option name %s type string default %s\n", row.uciName, text[0] ? text : "<empty>"); break;
        }
    }
}
