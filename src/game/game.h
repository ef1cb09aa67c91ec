// The one game: position, move record, score history and repetition list, the rules that end a game,
// the time share for a move and the search thread that thinks, ponders or analyses.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "board/movestruct.h"
#include "board/position.h"
#include "board/replist.h"
#include "board/types.h"
#include "search/searchtree.h"

// Results of Game::PlayMove.
enum PlayResult {
    PLAY_RECORD_FULL = -2,  // the game record has no room for another move (nothing changed)
    PLAY_ILLEGAL = -1,
    PLAY_ON = 0,
    PLAY_REPETITION = 1,
    PLAY_STALEMATE = 2,
    PLAY_FIFTY = 3,
    PLAY_BLACK_MATED = 5,
    PLAY_WHITE_MATED = 6,
    PLAY_WHITE_RESIGNS = 7,
    PLAY_BLACK_RESIGNS = 8
};

class Game {
public:
    static constexpr int MAX_GAME_PLY = 1024;
    // Entries the game itself keeps in the repetition list; the rest is room for a search path
    // (and the predicted reply of a ponder search).
    static constexpr int REPLIST_GAME_ROOM = RepList::CAPACITY - MAX_PLY - 2;

    int scores[MAX_GAME_PLY];
    RepList replist;
    std::thread thread;
    MoveStruct moves[MAX_GAME_PLY];
    Position position;
    SearchTree searchtree;
    int ply = 0;
    int fifty = 0;
    // The last GetMove answered from the book (no search, no new score).
    bool bookAnswer = false;
    // What each move of the record did to the counters, so that a take-back restores them exactly.
    int fiftyBefore[MAX_GAME_PLY];
    uint8_t listStep[MAX_GAME_PLY];  // REPLIST_KEPT, REPLIST_ADDED or REPLIST_RESET
    static constexpr uint8_t REPLIST_KEPT = 0;   // the game ended on the move before the list was touched
    static constexpr uint8_t REPLIST_ADDED = 1;
    static constexpr uint8_t REPLIST_RESET = 2;  // an irreversible move started the list afresh

    Game();
    virtual ~Game();

    // Starts a new game from the FEN text, or from the initial position when fen is null; the FEN's
    // half-move clock starts the fifty-move counter (at most 99, so the next quiet move can still claim).
    // A FEN the board rejects returns -1 and leaves the game as it was.
    int NewGame(const char* fen);
    // Sets up a position inside the same game (the tables, killers and history stay): the FEN text, or the
    // initial position when fen is null, with the given fifty-move count. -1 leaves the game as it was.
    int SetUp(const char* fen, int fiftyCount);
    // The position is the initial one (pieces, rights, side; the clocks aside), where the book begins.
    static bool IsStartPosition(const Position& position);
    int PlayMove(const char* text);
    int PlayMove(Move move);
    bool IsStale();
    bool TestResign();
    void UndoLastMove();

    // Milliseconds for the next move from the remaining clock and the time control.
    int TimeStrategy(int remaining);

    // The engine's move for the side to move: from the book or a search. Writes NOMOVE only when the
    // side to move has no legal move. Returns 0.
    // Returns 1 instead when a line read meanwhile ended the search without a move (the move is NOMOVE).
    int GetMove(Move& move, int timeMs, int depthLimit);
    // Runs the prepared search on a thread while the input is read; 1 when a line ended it without a move.
    int StartAndWaitST(int timeMs);
    void StartST();
    void StopST();
    void Analyze(int depthLimit);
    void Ponder(int depthLimit);
    // The opponent's move text is the one the running ponder search predicted.
    bool IsPonderHit(const char* text) const;
    // The opponent played the predicted move: the ponder search goes on as the search for the engine's
    // reply, for timeMs less the time already pondered (at once when that is more); then the opponent's move is played (result: PlayMove's result) and move
    // gets the reply (NOMOVE when the search left none). 1 when a line ended the search without a move.
    int PonderHit(const char* text, int timeMs, int& result, Move& move);
    // With the strength control on, limits the prepared search's nodes and sets its root moves' random
    // bonus for the level asked (after InitSearch; nothing when it is off).
    void LimitStrength();
    // Counts the leaves of the move tree on the search thread, stopped by a line that ends the game.
    void Perft(int depth);
    // Milliseconds after which the next GetMove's search starts no new iteration (-1: two thirds of its time;
    // then back to -1). TimeStrategy sets it for a move under a clock.
    int softTimeForMove = -1;
    // Milliseconds the last GetMove's search ran (0 for a book move).
    int64_t lastSearchMs = 0;
    // A ponder search runs on the thread.
    bool pondering = false;
    // When the running ponder search started (steady clock, milliseconds).
    int64_t ponderStartMs = 0;
    // The predicted reply that the running ponder search plays first, as move text (for "hint").
    char ponderText[8] = {};
    // A suggestion for the side to move from a shallow search on this thread (NOMOVE without a legal move).
    Move SuggestMove();

    // Annotates the games of a PGN file into a text report: the engine's move and score beside the game's
    // moves of a range of move numbers. 0, or -1 when a file cannot be opened.
    int Annotate(const char* pgnFile, const char* reportFile, int timeMs, int depthLimit, int from, int to);

    // True while a started search thread has not reached the end of its work.
    bool SearchRunning();

    // True when the move is a real, legal move in the current position.
    bool IsLegalMove(Move move);
    // The first legal move of the generator's list, or NOMOVE.
    Move FirstLegalMove();

private:
    // Runs body on the search thread; the end of the body is signalled for the timed wait. False (after
    // one line of report) when no thread could be started.
    bool Launch(int (*body)(SearchTree*));
    void Join();
    // Waits for the running search to end, at most timeoutMs (negative: without limit), reading the input
    // meanwhile; 1 when a line (or, without a limit, the end of input) ends it without a move.
    int WaitForSearch(int timeoutMs);
    // The search on the main thread, stopped by an interval timer.
    void SearchHere(int timeMs);
    void DropOldestPositions();
    // Builds the repetition list for the current ply again from the record, as the moves built it.
    void RebuildRepList();

    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool searchDone = true;
};
