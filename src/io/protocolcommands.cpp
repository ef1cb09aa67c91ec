// The protocol commands with arguments, the opponent's move and the engine's turn.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"

void InOut::OpponentMove(char* line) {
    // After a refused set-up the board is not the one the GUI shows: no move is played on it.
    if (positionRefused) {
        std::printf("Illegal move (no position set): %.*s\n", static_cast<int>(std::strcspn(line, "\n")), line);
        return;
    }
    const int result = game->PlayMove(line);
    if (result != PLAY_ON) {
        InputMoveError(result, line);
        // A refused move leaves the position as it was; its analysis goes on.
        if (result < 0 && mode == MODE_ANALYZE) game->Analyze(maxDepth);
        return;
    }
    if (mode == MODE_ANALYZE)
        game->Analyze(maxDepth);
    else if (mode == MODE_NORMAL)
        EngineTurn(line, true);
}

void InOut::Go(char* line) {
    // The engine plays the side to move, in any mode, and thinks at once.
    mode = MODE_NORMAL;
    engineSide = game->position.side;
    if (positionRefused) {
        std::printf("Error (no position set): go\n");
        return;
    }
    EngineTurn(line);
}

void InOut::EngineTurn(char* line, bool afterMove) {
    if (game->ply >= Game::MAX_GAME_PLY) {
        InputMoveError(PLAY_RECORD_FULL, line);
        return;
    }
    // The input line that started this turn: from then on the GUI's clock runs.
    const int64_t begin = lineTime;
    ReadTurnClocks();
    // Without a legal move the game is over: its result line answers, so that a GUI does not wait for a move.
    if (game->FirstLegalMove() == NOMOVE) {
        const int side = game->position.side;
        PrintResult(!game->position.InCheck(side) ? PLAY_STALEMATE : side == WHITE ? PLAY_WHITE_MATED : PLAY_BLACK_MATED);
        return;
    }
    int timeMs = game->TimeStrategy(timeLeft);
    // Once a session, under a short clock without an increment that pays for a GUI that holds every move,
    // one short search in reply to a move shows whether it does (a GUI draws the move it passes on before it
    // reads the reply): the time below what the GUI charges anyway is then free, and a long game has to pay
    // for it. A depth asked for is searched to.
    if (afterMove && !guiChargeProbed && moveTime == 0 && nodeRate == 0 && levelIncrement < PROBE_INCREMENT_MS &&
        timeLeft <= PROBE_CLOCK_MS && maxDepth >= MAX_PLY) {
        guiChargeProbed = true;
        if (timeMs > PROBE_MS) timeMs = PROBE_MS;
        if (game->softTimeForMove > timeMs) game->softTimeForMove = timeMs;
    }
    Move move = NOMOVE;
    const int searchedPly = game->ply;
    // Under "nps" the time of the move is counted in nodes, and the wall clock does not stop the search.
    if (nodeRate > 0) {
        if (moveTime > 0) timeMs = moveTime;
        const uint64_t nodes = static_cast<uint64_t>(timeMs) * static_cast<uint64_t>(nodeRate) / 1000;
        game->searchtree.nodeLimit = nodes > 0 ? nodes : 1;
    }
    // A line that ends the search without a move (force, new, quit, ...) is carried out next.
    const int abandoned = game->GetMove(move, nodeRate > 0 ? INT_MAX : timeMs, maxDepth);
    game->searchtree.nodeLimit = UINT64_MAX;
    if (abandoned != 0 || IsNoMove(move)) return;
    if (!game->bookAnswer) {
        lastScore = game->scores[searchedPly];
        lastScorePly = searchedPly;
    }
    PlayOwnMove(move, line, begin, timeMs);
}

void InOut::ReadTurnClocks() {
    // The GUI's clock shows what the last move really cost: what it took beyond the time the search had, or
    // the time the GUI held it.
    if (clockSinceTurn && lastTurnClock >= 0) {
        const long long charged = static_cast<long long>(lastTurnClock) - timeLeft + levelIncrement;
        if (charged >= 0 && charged <= lastTurnClock) NoteMoveCharge(charged, lastOwnMs, lastGrantedMs);
    }
    lastTurnClock = -1;
    opponentClock = otimSinceTurn ? opponentTimeLeft : -1;
}

void InOut::PonderHitTurn(char* line) {
    const int64_t begin = lineTime;
    ReadTurnClocks();
    const int timeMs = game->TimeStrategy(timeLeft);
    int result = PLAY_ON;
    Move move = NOMOVE;
    const int abandoned = game->PonderHit(line, timeMs, result, move);
    ApplyPendingSettings();
    if (result != PLAY_ON) {
        InputMoveError(result, line);
        return;
    }
    if (abandoned) return;
    // A ponder search that left no move for the reply: a search of its own.
    if (IsNoMove(move)) {
        EngineTurn(line);
        return;
    }
    lastScore = game->scores[game->ply];
    lastScorePly = game->ply;
    PlayOwnMove(move, line, begin, timeMs);
}

void InOut::PlayOwnMove(Move move, char* line, int64_t begin, int timeMs) {
    game->position.MoveToStringLong(move, line);
    const int result = game->PlayMove(move);
    std::printf("move %s\n", line);
    // What the move cost beyond the time its search had (granted, or less when it ended by itself): waiting
    // for a pondering to stop, starting and stopping the thread, making and printing the move. Under "nps"
    // the time is counted in nodes, and nothing is measured.
    lastGrantedMs = static_cast<int>(game->lastSearchMs < timeMs ? game->lastSearchMs : timeMs);
    lastOwnMs = static_cast<int>(NowMs() - begin);
    if (nodeRate == 0) NoteMoveOverhead(lastOwnMs - lastGrantedMs);
    lastTurnClock = nodeRate == 0 ? timeLeft : -1;
    clockSinceTurn = otimSinceTurn = false;
    if (result != PLAY_ON) {
        InputMoveError(result, line);
        return;
    }
    if (ponder) game->Ponder(maxDepth);
}

void InOut::Perft(const char* line) {
    int depth = -1;
    const char* p = line + 5;
    if (!TextScan::Int(p, depth, -1, 1000) || depth < 0) {
        std::printf("Use: perft <depth>\n");
        return;
    }
    BeginTestCommand();
    game->Perft(depth);
    testCommand = false;
}

namespace {

// A FEN whose board holds no piece at all: what GUIs send to park an engine, not a position to play.
bool EmptyBoard(const char* fen) {
    fen = TextScan::SkipBlanks(fen);
    if (*fen == 0) return false;
    for (; *fen && !TextScan::IsBlank(*fen); ++fen)
        if (*fen != '/' && (*fen < '1' || *fen > '8')) return false;
    return true;
}

}  // namespace

void InOut::SetBoard(const char* line) {
    // The mode stays: a set-up in force mode records the moves that follow, one in analysis is analysed.
    if (game->NewGame(line + 8) != 0) {
        if (!EmptyBoard(line + 8)) std::printf("tellusererror Illegal position\n");
        // Nothing is played or analysed on the board left behind until a good position comes.
        positionRefused = true;
        return;
    }
    positionRefused = false;
    lastScorePly = -1;
    engineRating = opponentRating = -1;
    Reanalyze();
}

void InOut::Level(const char* line) {
    const char* p = TextScan::After(line, 6);
    int moves;
    if (!TextScan::Int(p, moves, 0, 100000)) return;
    levelMoves = moves;  // a negative number of moves counts as the whole game
    char word[256];
    if (!TextScan::Word(p, word, sizeof word)) return;
    const char* w = word;
    long long minutes, seconds;
    if (TextScan::Number(w, minutes)) {
        long long ms = minutes * 60000;
        if (*w == ':') {
            ++w;
            if (TextScan::Number(w, seconds)) ms += seconds * 1000;
        }
        levelTime = static_cast<int>(ms < 0 ? 0 : ms > MAX_CLOCK_MS ? MAX_CLOCK_MS : ms);
    }
    int increment;
    const bool negative = *TextScan::SkipBlanks(p) == '-';
    if (!TextScan::Int(p, increment, 0, MAX_CLOCK_MS / 1000)) return;
    // xboard gives fractional increments as decimals ("level 0 0:04 0.2"): the digits after the point are
    // taken to the millisecond.
    int fraction = 0;
    if (*p == '.') {
        int scale = 100;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) fraction += (*p - '0') * scale;
    }
    levelIncrement = negative ? 0 : increment * 1000 + fraction;
}

void InOut::SearchDepth(const char* line) {
    const char* p = line + 2;
    int n;
    if (!TextScan::Int(p, n, -1000000, 1000000)) return;
    // Iterations run while the depth is below maxDepth, and the deepest iteration is 63.
    maxDepth = n <= 0 ? 1 : n >= 63 ? 64 : n + 1;
}

void InOut::Result(const char* line) {
    int result;
    if (!std::strncmp(line, "result 1-0", 10))
        result = 1;
    else if (!std::strncmp(line, "result 0-1", 10))
        result = -1;
    else if (!std::strncmp(line, "result 1/2", 10))
        result = 0;
    else
        return;
    if (!bookLearning) return;
    if (std::abs(engineRating - opponentRating) < 150) {
        book.Learn(game, result);
        return;
    }
    const bool good = (result == 1 && engineSide == WHITE) || (result == -1 && engineSide == BLACK) ||
                      (result == 0 && engineSide == BLACK);
    if (good ? opponentRating > engineRating + 100 : opponentRating < engineRating - 100) book.Learn(game, result);
}

void InOut::Rating(const char* line) {
    const char* p = line + 6;
    int first, second;
    if (!TextScan::Int(p, first, -1000000, 1000000)) return;
    engineRating = first;
    if (TextScan::Int(p, second, -1000000, 1000000)) opponentRating = second;
}

void InOut::MakeBook(const char* line) {
    const char* p = line + 6;
    char pgnFile[256], bookFile[256];
    int depth;
    if (!TextScan::Word(p, pgnFile, sizeof pgnFile) || !TextScan::Word(p, bookFile, sizeof bookFile) ||
        !TextScan::Int(p, depth, -1000000, 1000000)) {
        std::printf("Use: mkbook <pgnfile> <bookfile> <depth>\n");
        return;
    }
    // The new book picks up where the game stands.
    if (book.CreateBook(pgnFile, bookFile, depth) == 0) book.Follow(game->moves, game->ply);
}

void InOut::Annotate(const char* line) {
    const char* p = line + 8;
    char pgnFile[256], reportFile[256];
    int seconds, depth, from, to;
    if (!TextScan::Word(p, pgnFile, sizeof pgnFile) || !TextScan::Word(p, reportFile, sizeof reportFile) ||
        !TextScan::Int(p, seconds, -1000000, MAX_CLOCK_MS / 1000) || !TextScan::Int(p, depth, -1000000, 1000000) ||
        !TextScan::Int(p, from, -1000000, 1000000) || !TextScan::Int(p, to, -1000000, 1000000)) {
        std::printf("Use: annotate <pgn file> <report file> <time sec> <depth> <from> <to>\n");
        return;
    }
    BeginTestCommand();
    game->Annotate(pgnFile, reportFile, seconds * 1000, depth, from, to);
    testCommand = false;
    positionRefused = false;
}
