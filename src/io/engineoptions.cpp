// The features the engine announces, the settings a GUI may change while the engine runs ("memory" and
// "option"), and the measured cost of a move that the time share keeps in reserve.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "eval/pawnhashtable.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/optiontable.h"
#include "io/textscan.h"
#include "search/hashtable.h"

namespace {

int Clamp(long long v, long long low, long long high) { return static_cast<int>(v < low ? low : v > high ? high : v); }

}  // namespace

void InOut::PrintFeatures(bool withOptions) {
    std::printf("feature setboard=1 san=0 analyze=1 myname=\"Kelvane 2.28\"\n");
    // The options go out once (at start-up): xboard adds every option it is sent to its dialog, again
    // when it comes again.
    static char options[1 << 15];
    if (withOptions)
        OptionTable::XboardOptions(inout, options, sizeof options);
    else
        options[0] = 0;
    // sigterm=0: xboard would otherwise send SIGTERM right after "quit", while the engine may still be learning
    // the last game's result into the book; the engine always ends on "quit" and at the end of its input.
    std::printf("feature ping=1 sigint=0 sigterm=0 memory=1 smp=1 nps=1 egt=\"gaviota\" variants=\"normal\"%s\n", options);
}

void InOut::Cores(char* line) {
    const OptionTable::Row* row = OptionTable::Find(OptionTable::FROM_UCI, "Threads");
    if (row) OptionTable::Set(*this, *row, OptionTable::FROM_XBOARD, TextScan::SkipBlanks(line + 5));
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
    const OptionTable::Row* row = OptionTable::Find(OptionTable::FROM_XBOARD, p, nameLength);
    if (!row) {
        std::printf("Error (unknown option): %.*s\n", static_cast<int>(nameLength < 64 ? nameLength : 64), p);
        return;
    }
    if (!OptionTable::Set(*this, *row, OptionTable::FROM_XBOARD, value)) return;
    if (!game || !game->SearchRunning()) ApplyPendingSettings();
}

void InOut::Help(char*) {
    // One screen for a user at the prompt; every line starts with a word no GUI takes for a command.
    std::fputs(
        "Kelvane 2.28, a chess engine for xboard/WinBoard and UCI. Commands, one a line:\n"
        "  play      new  go  force  white  black  undo  remove  ? (move now)  quit\n"
        "            moves in coordinate notation: e2e4, e7e8q\n"
        "  position  setboard FEN   edit   print (the board)\n"
        "  clock     level MOVES MIN[:SEC] INC  st SECONDS  sd DEPTH  time CS  otim CS\n"
        "  thinking  post  nopost  hard (ponder)  easy  analyze  exit (ends analyze)\n"
        "  settings  memory MB  cores N (threads)  option NAME=VALUE, NAME one of:\n",
        stdout);
    char names[1024];
    int n = 0;
    for (int i = 0; i < OptionTable::kRowCount; ++i) {
        const char* name = OptionTable::kRows[i].xboardName;
        if (!name) continue;
        const int len = static_cast<int>(std::strlen(name));
        // The names follow an indent of 11 columns; the line keeps within 80.
        if (n > 0 && n + len + 1 > 80 - 11) {
            std::printf("           %.*s\n", n, names);
            n = 0;
        }
        n += std::snprintf(names + n, sizeof names - static_cast<size_t>(n), " %s", name);
    }
    if (n > 0) std::printf("           %.*s\n", n, names);
    std::fputs(
        "  gui       xboard  protover N  ping N  result RESULT  rating ENGINE OPPONENT\n"
        "            hint  bk (book moves)  draw  nps RATE  egtpath gaviota PATH\n"
        "  tests     perft DEPTH  eval  testeval  qeval  ord  profile SECONDS  book\n"
        "  books     mkbook PGN BOOK DEPTH  chkbook  annotate PGN OUT SEC DEPTH FROM TO\n"
        "  uci       a first line \"uci\" switches to UCI for the whole run\n"
        "  quit      quit, the end of input (Ctrl-D at a terminal), Ctrl-C at a terminal\n",
        stdout);
}

void InOut::ApplyPendingSettings() {
    if (tablesPending) {
        tablesPending = false;
        // The pawn table keeps its configured size where it fits (and gets it back when a later limit is
        // larger); the transposition table takes the rest, at most HASH_SIZE's upper limit. Every search
        // thread has a pawn table of that size.
        const long long cache = egtbPath[0] ? static_cast<long long>(egtbCacheSize) : 0;
        const int wanted = configuredPawnHashSize;
        const int tables = threads > 1 ? threads : 1;
        const int share = memoryLimit / (8 * tables);
        const int pawn = Clamp(share < wanted ? share : wanted, 1, 4);
        const OptionTable::Row& hashRow = *OptionTable::Find(OptionTable::FROM_FILE, "HASH_SIZE");
        const int hash = Clamp(memoryLimit - static_cast<long long>(pawn) * tables - cache, hashRow.min, hashRow.max);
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

void InOut::NoteMoveCharge(int64_t charged, int ownMs, int grantedMs) {
    const int held = static_cast<int>(charged < MAX_GUI_CHARGE_MS ? charged : MAX_GUI_CHARGE_MS);
    // Held: the clock ran on well beyond the engine's move (its own cost is measured at the move); a slowly
    // decaying maximum, as the time the GUI takes varies.
    if (charged >= 2 * HOLD_MS && charged >= ownMs + HOLD_MS && 3 * static_cast<int64_t>(ownMs) < 2 * charged) {
        guiCharge = held > guiCharge ? held : guiCharge - (guiCharge - held) / 8;
        return;
    }
    // A short move charged no more than it took: the GUI holds moves for less than thought, or not at all.
    if (ownMs + HOLD_MS < guiCharge && charged + HOLD_MS < guiCharge) guiCharge = charged >= 2 * HOLD_MS ? held : 0;
    NoteMoveOverhead(charged - grantedMs);
}
