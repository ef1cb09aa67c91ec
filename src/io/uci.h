// The UCI mode: when the first command is "uci", the engine speaks the Universal Chess Interface for the rest
// of the run, with the same game and search; commands are read while the search thread runs.
#pragma once
#include <cstdint>

#include "board/types.h"
#include "game/game.h"
#include "io/linereader.h"

class SearchTree;

class Uci {
public:
    // A line of the mode: a position command with the moves of a full game record fits.
    static constexpr int MAX_LINE = LineReader::MAX_LONG_LINE;
    static constexpr int MAX_TOKENS = MAX_LINE / 2 + 1;
    static constexpr int MOVE_TEXT = 8;

    Game& game;
    LineReader& input;

    // The running "go": searching until its bestmove is printed; holding (infinite, ponder) while the bestmove
    // waits for stop or ponderhit; threadStarted false when the go was answered without a search (a book
    // move, no legal move, no valid position), its answer then in answer.
    bool searching = false;
    bool holding = false;
    bool pondering = false;
    bool threadStarted = false;
    Move answer = NOMOVE;
    bool hasDeadline = false;
    int64_t deadline = 0;   // steady-clock ms at which the search is stopped
    int ponderTimeMs = -1;  // the time share that starts at ponderhit (-1: none)
    // The cost of a timed move beyond its search: measured from go to bestmove against the time granted.
    bool measuring = false;
    int64_t goTime = 0;
    int grantedMs = 0;
    int measuredOverhead = 0;

    // The last "position": its start and its moves, so that a command that extends the game plays only the
    // new moves. A refused command leaves no valid position until the next good one.
    bool positionValid = true;
    bool fromFen = false;
    bool forceReplay = false;
    char startFen[256] = {};
    char moveTexts[Game::MAX_GAME_PLY][MOVE_TEXT] = {};
    int moveCount = 0;

    // Options (their defaults come from the settings table, io/optiontable.cpp).
    bool ownBook = true;
    bool ponderOption = false;
    // Milliseconds kept back per move for the GUI and the pipe (the engine's own cost is measured).
    static constexpr int DEFAULT_MOVE_OVERHEAD = 10;
    static constexpr int MAX_MOVE_OVERHEAD = 5000;
    int moveOverhead = DEFAULT_MOVE_OVERHEAD;
    // UCI_AnalyseMode: the GUI analyses; the book is never asked.
    bool analyseMode = false;
    bool debug = false;
    char bookFile[4096] = {};
    // The mode that runs (null outside it): the settings table's UCI rows act on it.
    static inline Uci* active = nullptr;

    // The line being carried out: a copy as read, and its words (cut out of line).
    char line[MAX_LINE + 2] = {};
    char raw[MAX_LINE + 2] = {};
    bool lineCut = false;
    char* tokens[MAX_TOKENS] = {};
    int tokenCount = 0;

    // The search thread writes a byte into this pipe when its search is over, so that the main thread's wait
    // for input ends then too.
    static inline int endPipe[2] = {-1, -1};

    Uci(Game& game, LineReader& input);
    virtual ~Uci();

    // The line is the command "uci" (blanks around it allowed); a blank line.
    static bool IsUciLine(const char* text);
    static bool IsBlankLine(const char* text);
    // Runs the mode from the "uci" line on, until "quit" or the end of input.
    void Run();
    // Carries out one line (with its newline); false after "quit".
    bool Command(const char* text);

    // Prints a thinking line of the search as an info line (called on the search thread).
    static void PrintInfo(SearchTree& tree, int score);
    // Prints the progress line, or the root move being searched (called on the search thread).
    static void PrintProgress(SearchTree& tree, bool currMove);
    // The score words of an info line for a score from the side to move's point of view.
    static int FormatScore(char* out, int size, int score);
    // A diagnostic line: "info string " and the text.
    static void InfoString(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Lines printed by PrintInfo in the current search.
    static inline int linesPrinted = 0;

    // Ends a running go: stops and waits for the search, prints the final info and the bestmove.
    void Finish();
    void EndSearch() {
        if (searching) Finish();
    }
    void ResizeHash(int megabytes);
    void OpenBook(const char* path);

private:
    void Identify();
    void NewGame();
    void SetPositionCommand(int first);
    void Go(int first);
    void PonderHit();
    void SetOption(int first);
    // Waits while a search runs until a line arrives (true) or the input ends (false).
    bool WaitWhileSearching();
    // Waits up to timeoutMs (negative: without limit) for a line or the end of a search: 1 a line is ready,
    // -1 the input ended, 2 the search thread has ended its search, 0 otherwise.
    int WaitForLineOrEnd(int timeoutMs);
    static void DrainEndPipe();
    static void SearchEnded();
    void Tokenize();

    // The legal move written as text in the current position, or NOMOVE.
    Move LegalMove(const char* text);
    // Reads the move words after the "searchmoves" at index i up to the next word of go, adding each legal
    // move once to list (count moves held); other words are reported and skipped. i ends at the last word read.
    void ReadSearchMoves(int& i, Move* list, int& count);
    bool PlayMoves(int first, int from);
    Move PonderMove(Move best);
    void PrintFinalInfo(Move best, bool searched);
};
