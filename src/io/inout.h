// The settings and protocol object: configuration values, protocol state, the command interpreter and
// result and error printing.
#pragma once
#include <atomic>
#include <cstdio>

#include "board/types.h"

class Game;
class LineReader;

class InOut {
public:
    Game* game = nullptr;
    // The command loop's input (null when commands come from elsewhere, as in the tests).
    LineReader* input = nullptr;
    int hashSize = 32;
    int pawnHashSize = 2;
    unsigned long egtbCacheSize = 8;
    int bookLearning = 1;
    int debug = 0;
    int engineRating = -1;
    int opponentRating = -1;
    int timeLeft = 60000;
    int opponentTimeLeft = 60000;
    int engineSide = 1;
    int maxDepth = 64;
    std::atomic<int> minOut{4};
    int ponder = 0;
    std::atomic<int> post{1};
    std::atomic<int> mode{0};
    int levelTime = 60000;
    int levelIncrement = 0;
    int levelMoves = 0;
    char bookPath[4096] = {};
    char egtbPath[4096] = {};

    // Clock values beyond this many milliseconds are taken as this (about eleven days).
    static constexpr int MAX_CLOCK_MS = 1000000000;

    InOut();
    virtual ~InOut() {}

    // Reads the configuration file; -1 (after "No configuration file!") when it cannot be read.
    int ParseInitFile(const char* fileName);
    // Reads the first configuration file found: ./kelvane.ini, the user's
    // ($XDG_CONFIG_HOME or ~/.config)/kelvane/kelvane.ini, then the one installed with the program.
    // "No configuration file!" and -1 when there is none.
    int LoadConfiguration();
    // Reads the file when it is a regular file (at most MAX_CONFIG_BYTES of it); -1 and nothing printed
    // when it cannot be read.
    int ReadInitFile(const char* fileName);
    static constexpr long MAX_CONFIG_BYTES = 1 << 20;
    void SetGame(Game* g) { game = g; }
    // Carries out one input line (with its newline). The line buffer holds 4096 bytes and may be
    // overwritten with the engine's move text.
    void ParseInput(char* line);
    void InputMoveError(int result, const char* text);
    void PrintResult(int result);
    // Prints the word that ends a principal line, by the reason in the terminator's high byte.
    static void PrintNoMove(FILE* stream, Move terminator);

    // Reads the next game of a PGN file into moves (room for capacity codes, the NOMOVE end included):
    // 1, 2, 3 for a White win, a Black win, a draw; -1 at the end of the file; -5, -6 for an unusable game.
    static int ReadPgnGame(FILE* in, Move* moves, int capacity);
    // True when both paths name one existing file (an output that would overwrite the PGN input).
    static bool SameFile(const char* a, const char* b);

    // The engine thinks and plays its move for the side to move; the move text is left in line.
    void EngineTurn(char* line);

private:
    void OpponentMove(char* line);
    void Go(char* line);
    void Perft(const char* line);
    void SetBoard(const char* line);
    void Level(const char* line);
    void SearchDepth(const char* line);
    void Result(const char* line);
    void Rating(const char* line);
    void MakeBook(const char* line);
    void Annotate(const char* line);
    // Test and diagnostic commands.
    void Profile(const char* line);
    void TestEval();
    void Eval();
    void QEval();
    void Ord();
    void BookMoves();
};

extern InOut inout;
