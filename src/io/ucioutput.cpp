// What the UCI mode prints: the identification and options, info lines of the search, the final info line
// and the move to ponder on.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "io/inout.h"
#include "io/optiontable.h"
#include "io/uci.h"
#include "search/hashtable.h"

namespace {

// Appends the moves of a line (up to its terminator) as coordinate text, each after a blank, making them on
// the position for the next move's text and taking them back afterwards; returns the characters written.
int WriteLine(Position& pos, MoveStruct* line, char* out, int size) {
    int n = 0, made = 0;
    char text[Uci::MOVE_TEXT];
    // The bound leaves room for a blank, a move of up to five characters and the terminator. A
    // size too small, or negative, runs no pass and gives 0.
    for (int i = 0; i < MAX_PLY && n + 8 < size; ++i) {
        const Move m = line[i].move;
        // A line may hold a move that does not fit the position reached; the text ends before it,
        // since making it would corrupt the board.
        if (IsNoMove(m) || !pos.IsPseudoLegal(m)) break;
        pos.MoveToStringLong(m, text);
        n += std::snprintf(out + n, static_cast<size_t>(size - n), " %s", text);
        pos.MakeMove(line[i]);
        // Counts the moves really made, so that the loop below takes back exactly those, last one
        // first.
        ++made;
    }
    while (made > 0) pos.UndoMove(line[--made]);
    return n;
}

// Declared apart from its definition because GCC takes the format attribute only on a declaration.
int Append(char* out, int used, int size, const char* format, ...) __attribute__((format(printf, 4, 5)));
int Append(char* out, int used, int size, const char* format, ...) {
    if (used >= size) return used;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out + used, static_cast<size_t>(size - used), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so a cut text is clamped to the
    // terminator's index: size 300, used 290 and n 20 give 299. Later calls can then go on from
    // the result.
    return n < 0 ? used : used + n >= size ? size - 1 : used + n;
}

// Nodes, speed and time of the search so far.
int AppendCounts(char* out, int used, int size, const SearchTree& tree) {
    const unsigned long long nodes = tree.TotalNodes();
    const long long ms = NowMs() - tree.startTime;
    // Under one millisecond counts as one, which avoids a division by zero: 5000 nodes at 0 ms
    // give 5000000 nps.
    const unsigned long long nps = nodes * 1000 / static_cast<unsigned long long>(ms > 0 ? ms : 1);
    return Append(out, used, size, " nodes %llu nps %llu time %lld", nodes, nps, ms);
}

// The table's filling and the tablebase hits, after the counts.
int AppendTables(char* out, int used, int size, const SearchTree& tree) {
    // Permille compares ages without their low three bits, so entries from plies 16 to 23 count as
    // one age.
    const int full = hashTable ? hashTable->Permille(static_cast<uint32_t>(tree.gamePly)) : 0;
    return Append(out, used, size, " hashfull %d tbhits %llu", full, static_cast<unsigned long long>(tree.tbHits));
}

// "info depth D seldepth S", and "multipv i" for a line of several.
int AppendDepth(char* out, int size, const SearchTree& tree, int depth) {
    int n = Append(out, 0, size, "info depth %d seldepth %d", depth, tree.selDepth > depth ? tree.selDepth : depth);
    if (tree.printPv > 0) n = Append(out, n, size, " multipv %d", tree.printPv);
    // FormatScore writes no leading blank, so the separator is put here.
    return Append(out, n, size, " ");
}

}  // namespace

void Uci::InfoString(const char* format, ...) {
    char text[4200] = "info string ";
    va_list args;
    va_start(args, format);
    // The prefix takes 12 characters. A text cut at the limit ends at index 4198, which leaves
    // exactly the last two bytes for the line end and a new terminator.
    std::vsnprintf(text + 12, sizeof text - 13, format, args);
    va_end(args);
    // One line: no line end inside the text.
    for (char* p = text; *p; ++p)
        if (*p == '\n' || *p == '\r') *p = ' ';
    const size_t len = std::strlen(text);
    text[len] = '\n';
    text[len + 1] = 0;
    std::fputs(text, stdout);
}

// Mate scores are turned from plies into moves: 3 plies to a mate give (3 + 1) / 2 = 2, and being
// mated in 4 plies gives -2. The length returned is not clamped as in Append, so the caller's
// buffer must have room for the text.
int Uci::FormatScore(char* out, int size, int score) {
    if (score > MATE_BOUND) return std::snprintf(out, static_cast<size_t>(size), "score mate %d", (MATE_SCORE - score + 1) / 2);
    if (score < -MATE_BOUND) return std::snprintf(out, static_cast<size_t>(size), "score mate %d", -((MATE_SCORE + score) / 2));
    return std::snprintf(out, static_cast<size_t>(size), "score cp %d", score);
}

void Uci::PrintInfo(SearchTree& tree, int score) {
    char text[1200];
    int n = AppendDepth(text, static_cast<int>(sizeof text), tree, tree.iterDepth);
    n += FormatScore(text + n, static_cast<int>(sizeof text) - n, score);
    n = AppendCounts(text, n, static_cast<int>(sizeof text), tree);
    n = AppendTables(text, n, static_cast<int>(sizeof text), tree);
    n = Append(text, n, static_cast<int>(sizeof text), " pv");
    // Two bytes are held back for the line end and the terminator. The moves are played on the
    // tree's own position, which is restored on return.
    n += WriteLine(*tree.position, tree.rootLine, text + n, static_cast<int>(sizeof text) - n - 2);
    text[n++] = '\n';
    text[n] = 0;
    std::fputs(text, stdout);
    // PonderMove and PrintFinalInfo use rootLine only when this count is above zero.
    ++linesPrinted;
}

void Uci::PrintProgress(SearchTree& tree, bool currMove) {
    char text[300];
    const int size = static_cast<int>(sizeof text);
    int n;
    if (currMove) {
        n = Append(text, 0, size, "info depth %d currmove %s currmovenumber %d", tree.iterDepth, tree.currMoveText,
                   tree.currMoveNumber);
    } else {
        // Progress lines carry neither score nor moves and leave linesPrinted alone.
        n = Append(text, 0, size, "info depth %d seldepth %d", tree.iterDepth,
                   tree.selDepth > tree.iterDepth ? tree.selDepth : tree.iterDepth);
        n = AppendCounts(text, n, size, tree);
        n = AppendTables(text, n, size, tree);
    }
    Append(text, n, size, "\n");
    std::fputs(text, stdout);
}

void Uci::Identify() {
    std::fputs("id name Kelvane 2.28\n", stdout);
    std::fputs("id author the Kelvane developers\n", stdout);
    OptionTable::PrintUciOptions(inout);
    // In the UCI protocol this word ends the option list, so it has to come last.
    std::fputs("uciok\n", stdout);
}

// best must be playable in the game's position: it is made here without a check.
Move Uci::PonderMove(Move best) {
    Position& pos = game.position;
    SearchTree& tree = game.searchtree;
    Move candidate = NOMOVE;
    MoveStruct record;
    record.move = best;
    pos.MakeMove(record);
    if (linesPrinted > 0 && tree.rootLine[0].move == best) candidate = tree.rootLine[1].move;
    // Otherwise the table's move for the position after the best move.
    if (IsNoMove(candidate) && hashTable) {
        const HashEntry* e = hashTable->GetPosition(static_cast<uint32_t>(pos.code), static_cast<uint32_t>(pos.code >> 32),
                                                    static_cast<uint32_t>(game.ply));
        // The slot is live and its move is read afresh, so it may not belong to this position; the
        // legality test below covers that.
        if (e) candidate = EntryMove(e);
    }
    // Tested before the undo, because the reply is legal only with best on the board.
    if (!game.IsLegalMove(candidate)) candidate = NOMOVE;
    pos.UndoMove(record);
    return candidate;
}

void Uci::PrintFinalInfo(Move best, bool searched) {
    SearchTree& tree = game.searchtree;
    char text[1200];
    const int size = static_cast<int>(sizeof text);
    if (!searched) {
        int n = Append(text, 0, size, "info depth 0");
        n = AppendCounts(text, n, size, tree);
        Append(text, n, size, "\n");
        std::fputs(text, stdout);
        return;
    }
    // Reports the iteration before the current one: iterDepth 12 prints depth 11, while 1 or 0
    // prints depth 0.
    int n = AppendDepth(text, size, tree, tree.iterDepth > 1 ? tree.iterDepth - 1 : 0);
    n += FormatScore(text + n, size - n, tree.bestScore);
    n = AppendCounts(text, n, size, tree);
    n = AppendTables(text, n, size, tree);
    n = Append(text, n, size, " pv");
    MoveStruct shortLine[3];
    MoveStruct* line = tree.rootLine;
    // rootLine is of no use when no line was printed or it starts with another move. A line of
    // best and its reply replaces it; NOMOVE ends it, already at the second place if there is no
    // reply.
    if (linesPrinted == 0 || tree.rootLine[0].move != best) {
        shortLine[0].move = best;
        shortLine[1].move = PonderMove(best);
        shortLine[2].move = NOMOVE;
        line = shortLine;
    }
    n += WriteLine(game.position, line, text + n, size - n - 2);
    text[n++] = '\n';
    text[n] = 0;
    std::fputs(text, stdout);
}
