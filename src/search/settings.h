// The settings that the search and the game read (mode, thinking output, depth, clock level) and the hooks
// through which the game watches the input while it thinks; the protocol object InOut extends and sets them.
#pragma once
#include <atomic>
#include <cstdio>

#include "board/types.h"

// Values of SearchSettings::mode.
constexpr int MODE_NORMAL = 0;   // the engine plays its side
constexpr int MODE_ANALYZE = 1;  // analysis: the engine thinks without a clock and plays nothing
constexpr int MODE_FORCE = 2;    // the engine only follows the moves it is given
// SearchSettings::engineSide when the engine plays neither side.
constexpr int NO_SIDE = 2;

class SearchSettings {
public:
    int engineSide = BLACK;
    int maxDepth = 64;
    std::atomic<int> minOut{4};
    int ponder = 0;
    std::atomic<int> post{1};
    std::atomic<int> mode{MODE_NORMAL};
    int levelTime = 60000;
    int levelIncrement = 0;
    int levelMoves = 0;
    // Fixed time per move from "st", in milliseconds; 0 under a clock ("level").
    int moveTime = 0;
    // What a move costs beyond its search, as measured from the input line to the "move" line and from the
    // GUI's clock: milliseconds, a slowly decaying maximum of the recent moves.
    int moveOverhead = 0;
    // The least the GUI charges the engine's clock for a move, however short its search (a GUI that draws the
    // opponent's move before it reads the reply), as measured from its clock: milliseconds, 0 when none.
    int guiCharge = 0;
    // The opponent's clock as the GUI reported it for this turn, in milliseconds; -1 when it did not.
    int opponentClock = -1;
    // Best lines a search shows (MultiPV); 1 is the normal search.
    std::atomic<int> multiPv{1};
    // The strength control: when limitStrength is on, the engine plays at about the level elo (node limits
    // and a randomised choice of the move, Game::LimitStrength); off, nothing changes.
    static constexpr int MIN_ELO = 1000;
    static constexpr int MAX_ELO = 2000;
    int limitStrength = 0;
    int elo = MAX_ELO;

    // The input that arrives while the engine thinks on its own move, as the protocol object sorts it
    // (null: no input is watched). Each hook is called with the settings object it belongs to.
    enum InputEvent {
        INPUT_NONE,      // no input is watched
        INPUT_ENDED,     // the input has ended and every line of it has been read
        INPUT_WAIT,      // nothing to read now (or no room to keep another line)
        INPUT_READ,      // a line was read and dealt with; the search goes on
        INPUT_MOVE_NOW,  // the engine moves at once with the best move so far
        INPUT_ABANDON    // the search ends without a move
    };
    InputEvent (*pollInput)(SearchSettings& self) = nullptr;
    // A kept line ends the search that starts now.
    bool (*abandonPending)(SearchSettings& self) = nullptr;

    virtual ~SearchSettings() {}

    // Prints the word that ends a principal line, by the reason in the terminator's high byte.
    static void PrintNoMove(FILE* stream, Move terminator);
};

// The settings of the one protocol object.
extern SearchSettings& settings;
