// The command interpreter: one input line matched against the command table in a fixed order.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"

namespace {

bool Whole(const char* line, const char* word) { return std::strcmp(line, word) == 0; }
bool Prefix(const char* line, const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }
bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsCoordinateMove(const char* l) { return IsFile(l[0]) && IsRank(l[1]) && IsFile(l[2]) && IsRank(l[3]); }

// Reads a clock value in the given unit (milliseconds per unit); a negative clock counts as empty.
void ReadClock(const char* text, int unitMs, int& field) {
    long long v;
    if (!TextScan::Number(text, v)) return;
    v *= unitMs;
    field = static_cast<int>(v < 0 ? 0 : v > InOut::MAX_CLOCK_MS ? InOut::MAX_CLOCK_MS : v);
}

}  // namespace

void InOut::ParseInput(char* line) {
    if (IsCoordinateMove(line)) {
        OpponentMove(line);
    } else if (Whole(line, "go\n")) {
        Go(line);
    } else if (Prefix(line, "xboard")) {
        std::printf("feature setboard=1 san=0 analyze=1 myname=\"Kelvane 2.28\"\n");
    } else if (Prefix(line, "perft")) {
        game->StopST();
        Perft(line);
    } else if (Prefix(line, "setboard")) {
        game->StopST();
        SetBoard(line);
    } else if (Whole(line, "print\n")) {
        game->StopST();
        game->position.Print(stdout);
    } else if (Prefix(line, "time")) {
        ReadClock(line + 4, 10, timeLeft);
    } else if (Whole(line, "quit\n")) {
        game->StopST();
    } else if (Whole(line, "white\n")) {
        game->StopST();
        engineSide = WHITE;
    } else if (Whole(line, "black\n")) {
        game->StopST();
        engineSide = BLACK;
    } else if (Whole(line, "new\n")) {
        game->StopST();
        engineSide = BLACK;
        mode = 0;
        game->NewGame(nullptr);
        engineRating = opponentRating = -1;
    } else if (Whole(line, "easy\n")) {
        ponder = 0;
    } else if (Whole(line, "hard\n")) {
        ponder = 1;
    } else if (Whole(line, "post\n")) {
        post = 1;
    } else if (Whole(line, "nopost\n")) {
        post = 0;
    } else if (Prefix(line, "level")) {
        Level(line);
    } else if (Whole(line, "undo\n")) {
        game->StopST();
        game->UndoLastMove();
    } else if (Prefix(line, "force")) {
        game->StopST();
        mode = 2;
        engineSide = 2;
    } else if (Whole(line, "analyze\n")) {
        game->StopST();
        mode = 1;
        engineSide = 2;
        game->Analyze(maxDepth);
    } else if (Whole(line, "exit\n")) {
        game->StopST();
        mode = 0;
    } else if (Prefix(line, "st")) {
        ReadClock(line + 2, 1000, timeLeft);
    } else if (Prefix(line, "sd")) {
        SearchDepth(line);
    } else if (Prefix(line, "otim")) {
        ReadClock(TextScan::After(line, 5), 10, opponentTimeLeft);
    } else if (Prefix(line, "result")) {
        game->StopST();
        Result(line);
    } else if (Prefix(line, "rating")) {
        Rating(line);
    } else if (Whole(line, "?\n")) {
        game->StopST();
        mode = 0;
    } else if (Prefix(line, "profile")) {
        game->StopST();
        Profile(line);
    } else if (Prefix(line, "testeva")) {
        game->StopST();
        TestEval();
    } else if (Prefix(line, "eval")) {
        game->StopST();
        Eval();
    } else if (Prefix(line, "ord")) {
        game->StopST();
        Ord();
    } else if (Prefix(line, "qev")) {
        game->StopST();
        QEval();
    } else if (Prefix(line, "book")) {
        game->StopST();
        BookMoves();
    } else if (Prefix(line, "mkbook")) {
        MakeBook(line);
    } else if (Prefix(line, "chkbook")) {
        book.CheckBook();
    } else if (Prefix(line, "annotate")) {
        game->StopST();
        Annotate(line);
    }
}
