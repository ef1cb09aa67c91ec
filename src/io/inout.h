// The settings and protocol object: configuration values, protocol state, the command interpreter and
// result and error printing.
#pragma once
#include <atomic>
#include <cstdio>

#include "board/types.h"

class Game;

class InOut {
public:
    Game* game = nullptr;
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

    InOut();
    virtual ~InOut() {}

    int ParseInitFile(const char* fileName);
    void SetGame(Game* g) { game = g; }
    void ParseInput(char* line);
    void InputMoveError(int result, const char* text);
    void PrintResult(int result);
    // Prints the word that ends a principal line, by the reason in the terminator's high byte.
    static void PrintNoMove(FILE* stream, Move terminator);
};

extern InOut inout;
