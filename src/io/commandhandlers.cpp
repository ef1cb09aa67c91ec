// The handlers of the command table's rows that carry a simple effect: the clocks, the colours and modes,
// the game commands that start, set up or take back, and the rows that call the longer commands.
#include <cstdio>

#include "book/book.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"

namespace {

// Reads a clock value in the given unit (milliseconds per unit); a negative clock counts as empty.
bool ReadClock(const char* text, int unitMs, int& field) {
    long long v;
    if (!TextScan::Number(text, v)) return false;
    v *= unitMs;
    field = static_cast<int>(v < 0 ? 0 : v > InOut::MAX_CLOCK_MS ? InOut::MAX_CLOCK_MS : v);
    return true;
}

// Reads seconds with an optional decimal fraction ("st 0.5"), to the millisecond; a negative time is none.
bool ReadSeconds(const char* text, int& field) {
    const char* p = TextScan::SkipBlanks(text);
    const bool negative = *p == '-';
    long long seconds = 0;
    if (!TextScan::Number(p, seconds) && *p != '.') return false;
    long long ms = seconds * 1000;
    if (*p == '.') {
        int scale = 100;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) ms += (*p - '0') * scale;
    }
    field = static_cast<int>(negative || ms < 0 ? 0 : ms > InOut::MAX_CLOCK_MS ? InOut::MAX_CLOCK_MS : ms);
    return true;
}

}  // namespace

void InOut::XboardLine(char*) { std::printf("feature setboard=1 san=0 analyze=1 myname=\"Kelvane 2.28\"\n"); }

// The features are repeated for a GUI that reads them only after "protover", but not the options, which a GUI
// would list twice; "feature done=1" was printed at start-up and is not repeated, since a GUI may take every
// "feature done=1" as the start of a new session (pychess then sends "new" again, which can arrive after its
// first "go").
void InOut::ProtocolVersion(char*) { PrintFeatures(false); }

void InOut::PerftCommand(char* line) { Perft(line); }
void InOut::SetBoardCommand(char* line) { SetBoard(line); }
void InOut::PrintBoard(char*) { game->position.Print(stdout); }

void InOut::TimeCommand(char* line) {
    if (ReadClock(line + 4, 10, timeLeft)) clockSinceTurn = true;
}

void InOut::Quit(char*) {}
void InOut::White(char*) { engineSide = WHITE; }
void InOut::Black(char*) { engineSide = BLACK; }

void InOut::New(char*) {
    // In analysis the new game is analysed; otherwise the engine plays Black in it.
    if (mode != MODE_ANALYZE) {
        engineSide = BLACK;
        mode = MODE_NORMAL;
    }
    game->NewGame(nullptr);
    engineRating = opponentRating = -1;
    // The clock of the last game measures nothing in this one.
    lastTurnClock = -1;
    // A new game has no depth limit and no node rate, and its position is a good one.
    maxDepth = 64;
    nodeRate = 0;
    positionRefused = false;
    lastScorePly = -1;
    Reanalyze();
}

void InOut::Easy(char*) {
    ponder = 0;
    // A ponder search under way ends at once: it must not take the opponent's time.
    if (game && game->pondering) game->StopST();
}

void InOut::Hard(char*) { ponder = 1; }
void InOut::Post(char*) { post = 1; }
void InOut::NoPost(char*) { post = 0; }

void InOut::LevelCommand(char* line) {
    Level(line);
    moveTime = 0;
}

void InOut::Undo(char*) {
    game->UndoLastMove();
    Reanalyze();
}

void InOut::Remove(char*) {
    // The user's last move and the engine's reply go; the engine keeps its colour.
    game->UndoLastMove();
    game->UndoLastMove();
    Reanalyze();
}

void InOut::Force(char*) {
    mode = MODE_FORCE;
    engineSide = NO_SIDE;
}

void InOut::AnalyzeCommand(char*) {
    mode = MODE_ANALYZE;
    engineSide = NO_SIDE;
    Reanalyze();
}

void InOut::Exit(char*) { mode = MODE_NORMAL; }

void InOut::MoveTime(char* line) {
    // A fixed time per move; the clock holds it too, so that a move never plans beyond it.
    int ms;
    if (!ReadSeconds(line + 2, ms)) return;
    timeLeft = ms;
    moveTime = ms;
}

void InOut::SearchDepthCommand(char* line) { SearchDepth(line); }
void InOut::OpponentTime(char* line) {
    if (ReadClock(TextScan::After(line, 5), 10, opponentTimeLeft)) otimSinceTurn = true;
}
void InOut::ResultCommand(char* line) { Result(line); }
void InOut::RatingCommand(char* line) { Rating(line); }
// Heard only while no search on the engine's own move runs (that search moves at once): ignored.
void InOut::MoveNow(char*) {}
void InOut::ProfileCommand(char* line) { Profile(line); }
void InOut::TestEvalCommand(char*) { TestEval(); }
void InOut::EvalCommand(char*) { Eval(); }
void InOut::OrdCommand(char*) { Ord(); }
void InOut::QEvalCommand(char*) { QEval(); }
void InOut::BookCommand(char*) { BookMoves(); }
void InOut::MakeBookCommand(char* line) { MakeBook(line); }
void InOut::CheckBookCommand(char*) { book.CheckBook(); }
void InOut::AnnotateCommand(char* line) { Annotate(line); }
void InOut::Ignore(char*) {}

void InOut::Status(char*) {
    if (!game || mode != MODE_ANALYZE) return;
    // The running search answers at its next look at the clock; once it has ended (by itself, at its depth)
    // the line is printed here. Whoever takes the request first prints it, so it is answered once.
    SearchTree& tree = game->searchtree;
    tree.statRequest = 1;
    if (!game->SearchRunning() && tree.statRequest.exchange(0) != 0) tree.PrintStatus();
}

void InOut::Ping(char* line) {
    // Every earlier line has been carried out when this one is.
    const char* p = TextScan::SkipBlanks(line + 4);
    int n = 0;
    while (p[n] && !TextScan::IsBlank(p[n]) && n < 64) ++n;
    std::printf("pong %.*s\n", n, p);
}

void InOut::Reanalyze() {
    if (mode == MODE_ANALYZE && !positionRefused) game->Analyze(maxDepth);
}
