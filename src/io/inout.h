// The settings and protocol object: configuration values, protocol state, the command interpreter and
// result and error printing.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "board/types.h"
#include "io/linereader.h"
#include "io/optiontable.h"
#include "search/settings.h"

class Game;

class InOut : public SearchSettings {
public:
    Game* game = nullptr;
    // The command loop's input (null when commands come from elsewhere, as in the tests).
    LineReader* input = nullptr;
    int hashSize = 32;
    int pawnHashSize = 2;
    int configuredPawnHashSize = 2;  // PAWN_HASH_SIZE as read; memory N shrinks the table below it at most
    unsigned long egtbCacheSize = 8;
    int bookLearning = 1;
    int debug = 0;
    int threads = 1;  // search threads (THREADS, UCI Threads, xboard cores)
    int engineRating = -1;
    int opponentRating = -1;
    int timeLeft = 60000;
    int opponentTimeLeft = 60000;
    char bookPath[4096] = {};
    char bookPath2[4096] = {};  // the second book (PolyGlot), asked when the first has no move
    char egtbPath[4096] = {};

    // Total megabytes granted by "memory" (0: none asked), and whether the tables still have to follow it.
    int memoryLimit = 0;
    bool tablesPending = false;
    // The tablebase settings changed by an option; the probe is built afresh when no search runs.
    bool tablebasesPending = false;
    // Rebuilds the tablebase probe from egtbPath and egtbCacheSize (set where the probe is created).
    void (*reloadTablebases)() = nullptr;

    // Steady-clock milliseconds when the line being carried out was read.
    int64_t lineTime = 0;
    // The engine's clock at its last turn, the time granted to that turn's search, and whether "time"
    // came since.
    int lastTurnClock = -1;
    int lastGrantedMs = 0;
    bool clockSinceTurn = false;
    // The time from that turn's input line to the engine's move, whether "otim" came since the last turn,
    // and whether a short search has shown what the GUI charges for a move (once a session).
    int lastOwnMs = 0;
    bool otimSinceTurn = false;
    bool guiChargeProbed = false;

    // The board of the "edit" command while it is being set up ('.' for an empty square, FEN letters).
    bool editing = false;
    char editBoard[64] = {};
    int editColour = 0;

    // Lines that arrived while the engine thought on its move, carried out after it, in order.
    static constexpr int MAX_DEFERRED = 32;
    char deferred[MAX_DEFERRED][LineReader::MAX_LINE + 2] = {};
    int deferredFirst = 0;
    int deferredCount = 0;

    // A test command (perft, profile, annotate) runs: only lines that arrive after it began (from testMark on
    // in the input stream) can stop it, and the end of input does not.
    bool testCommand = false;
    long long testMark = 0;
    void BeginTestCommand();
    // The last set-up was refused: the engine plays and analyses nothing until a good position is set.
    bool positionRefused = false;
    // Node rate of "nps" (0: off): the time of a move is counted in nodes, rate per second.
    int nodeRate = 0;
    // The engine's last search score with the ply it was made at (-1: none in this game), for draw offers.
    int lastScore = 0;
    int lastScorePly = -1;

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
    // Carries out one input line (with its newline), then the lines kept while the engine thought on its
    // move. The line buffer holds LineReader::MAX_LINE + 2 bytes and may be overwritten (the engine's move
    // text, the kept lines).
    void ParseInput(char* line);
    void InputMoveError(int result, const char* text);
    void PrintResult(int result);

    // The engine thinks and plays its move for the side to move (afterMove: in reply to the opponent's move
    // in line); the move text is left in line.
    void EngineTurn(char* line, bool afterMove = false);
    // The opponent played the move the ponder search predicted: that search goes on as the search for the
    // reply (a fresh search when it left no move).
    void PonderHitTurn(char* line);
    // Plays and prints the engine's move found for the turn that began at begin with timeMs to search, and
    // starts pondering.
    void PlayOwnMove(Move move, char* line, int64_t begin, int timeMs);
    // What a line read while the engine thinks on its own move does to that search.
    enum BusyAction {
        BUSY_DONE,     // carried out at once; the search goes on
        BUSY_LATER,    // kept and carried out after the move; the search goes on
        BUSY_MOVE_NOW, // the engine moves at once with the best move so far
        BUSY_ABANDON   // the search ends without a move; the line is carried out next
    };
    BusyAction LineWhileThinking(const char* line);
    // A kept line that ends a search waits behind the one starting now: that search ends at once.
    bool AbandonPending();
    // The hooks through which the game watches the input while the engine thinks on its move.
    static InputEvent PollThinkingInput(SearchSettings& self);
    static bool AbandonPendingInput(SearchSettings& self);
    // Prints the feature lines that start-up (withOptions) and "protover" announce (without "feature done=1").
    static void PrintFeatures(bool withOptions);
    // Stores a path setting's text into field (room bytes); false (and a line) when it does not fit. A path
    // from a configuration file is read relative to that file's folder; "~/" is the home folder; UCI's
    // "<empty>" is no path.
    static bool StorePath(char* field, size_t room, const OptionTable::Change& change, const char* name);
    // Makes the tables follow "memory" and the options once no search runs.
    void ApplyPendingSettings();
    // Adds a measured cost of a move beyond its search (milliseconds) to moveOverhead.
    void NoteMoveOverhead(int64_t ms);
    // What the GUI's clock charged for the engine's last move (charged), against the engine's own time from
    // the input line to its move (ownMs) and the time its search had (grantedMs): a charge well beyond the
    // engine's own time is the GUI holding the move (guiCharge), anything else a cost of the move.
    void NoteMoveCharge(int64_t charged, int ownMs, int grantedMs);
    // Searches below this many milliseconds show whether the GUI holds a move.
    static constexpr int HOLD_MS = 25;
    static constexpr int MAX_GUI_CHARGE_MS = 2000;
    // The search time of the move that shows it, and the increments and clocks below which it is looked for.
    static constexpr int PROBE_MS = 20;
    static constexpr int PROBE_INCREMENT_MS = 100;
    static constexpr int PROBE_CLOCK_MS = 60000;
    // Measures the engine's last move from the clocks the GUI sent since (NoteMoveCharge) and takes the
    // opponent's clock for this turn.
    void ReadTurnClocks();

private:
    // One row of the command table: how the line is matched, the word, whether a running pondering or
    // analysis is stopped first, what the line does while the engine thinks on its move, and the handler.
    enum MatchKind { MATCH_MOVE, MATCH_WHOLE, MATCH_PREFIX, MATCH_WORD };
    struct Command {
        MatchKind match;
        const char* word;
        bool stopsThread;
        BusyAction busy;
        void (InOut::*handler)(char* line);
    };
    static const Command* FindCommand(const char* line);
    void Execute(char* line);
    bool Defer(const char* line);
    void Unknown(char* line);

    // Handlers of the table rows.
    void XboardLine(char* line);
    void ProtocolVersion(char* line);
    void PerftCommand(char* line);
    void SetBoardCommand(char* line);
    void PrintBoard(char* line);
    void TimeCommand(char* line);
    void Quit(char* line);
    void White(char* line);
    void Black(char* line);
    void New(char* line);
    void Easy(char* line);
    void Hard(char* line);
    void Post(char* line);
    void NoPost(char* line);
    void LevelCommand(char* line);
    void Undo(char* line);
    void Remove(char* line);
    void Force(char* line);
    void AnalyzeCommand(char* line);
    void Exit(char* line);
    void MoveTime(char* line);
    void SearchDepthCommand(char* line);
    void OpponentTime(char* line);
    void ResultCommand(char* line);
    void RatingCommand(char* line);
    void MoveNow(char* line);
    void ProfileCommand(char* line);
    void TestEvalCommand(char* line);
    void EvalCommand(char* line);
    void OrdCommand(char* line);
    void QEvalCommand(char* line);
    void BookCommand(char* line);
    void MakeBookCommand(char* line);
    void CheckBookCommand(char* line);
    void AnnotateCommand(char* line);
    void Ping(char* line);
    void Hint(char* line);
    void BookList(char* line);
    void DrawOffer(char* line);
    void NodeRate(char* line);
    void EgtPath(char* line);
    void Memory(char* line);
    // "cores N": the number of search threads.
    void Cores(char* line);
    void Option(char* line);
    void Help(char* line);
    void Ignore(char* line);
    // "." in analysis: the search prints its "stat01:" line.
    void Status(char* line);
    void Edit(char* line);
    // One line inside edit mode; "." (or any line that is not an edit command, then false) ends it and sets
    // the position up.
    bool EditLine(char* line);
    void FinishEdit();
    // Restarts the analysis of the current position when in analysis mode.
    void Reanalyze();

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
