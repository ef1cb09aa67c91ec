// Result lines and the report of a refused move.
#include <cstdio>

#include "game/game.h"
#include "io/inout.h"

// Refused moves are answered here; every other code goes on to PrintResult, which stays silent for
// codes it does not list.
void InOut::InputMoveError(int result, const char* text) {
    if (result == PLAY_ILLEGAL)
        std::printf("Illegal move:%s\n", text);
    else if (result == PLAY_RECORD_FULL)
        std::printf("tellusererror Game record full\n");
    else
        PrintResult(result);
}

void InOut::PrintResult(int result) {
    const char* line = nullptr;
    bool decisive = false;
    switch (result) {
        case PLAY_REPETITION: line = "1/2-1/2 { triple repeat }"; break;
        case PLAY_STALEMATE: line = "1/2-1/2 { stalemate }"; break;
        case PLAY_FIFTY: line = "1/2-1/2 { 50 moves rule }"; break;
        case PLAY_BLACK_MATED: line = "1-0 { black checkmated }"; decisive = true; break;
        case PLAY_WHITE_MATED: line = "0-1 { white checkmated }"; decisive = true; break;
        case PLAY_WHITE_RESIGNS: line = "0-1 { white resigns }"; decisive = true; break;
        case PLAY_BLACK_RESIGNS: line = "1-0 { black resigns }"; decisive = true; break;
        // Leaving here keeps a null line from reaching printf.
        default: return;
    }
    std::printf("%s\n", line);
    // The second line depends only on decisive, not on who won: PLAY_WHITE_RESIGNS prints "0-1 {
    // white resigns }" and then "computer mates", just as a mate does.
    std::printf(decisive ? "computer mates\n" : "game is a draw\n");
}
