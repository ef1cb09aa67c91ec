// The developers' test commands: benchmark and evaluation runs over built-in position lists, and views of
// the current position's evaluation, quiescence value, move ordering and book moves.
#include <cstdio>

#include "book/book.h"
#include "eval/evaltestpositions.h"
#include "eval/evaluation.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"
#include "search/benchpositions.h"

void InOut::Profile(const char* line) {
    mode = MODE_ANALYZE;
    const char* p = TextScan::After(line, 7);
    int seconds = 1;  // without a readable number: one second per position
    TextScan::Int(p, seconds, 0, MAX_CLOCK_MS / 1000);
    BeginTestCommand();
    for (int i = 0; kBenchPositions[i][0]; ++i) {
        std::printf("Position %d\n", i);
        if (game->NewGame(kBenchPositions[i]) != 0) continue;
        positionRefused = false;
        Move move;
        // A line that arrives meanwhile and ends the search (quit, new, ...) ends the whole run.
        if (game->GetMove(move, seconds * 1000, maxDepth) != 0) break;
    }
    testCommand = false;
}

void InOut::TestEval() {
    for (int i = 0; kEvalTestPositions[i][0]; ++i) {
        if (game->NewGame(kEvalTestPositions[i]) != 0) continue;
        positionRefused = false;
        std::printf("eval(%d)=%d\n", i + 1, evaluation.EvaluatePos(1, &game->position));
    }
}

void InOut::Eval() { std::printf("eval=%d\n", evaluation.EvaluatePos(1, &game->position)); }

void InOut::QEval() {
    game->searchtree.InitSearch(&game->position, nullptr, 0, game->ply, 0, 0, 0, 0);
    std::printf("qeval=%d\n", game->searchtree.Quiescence());
}

void InOut::Ord() {
    game->searchtree.InitSearch(&game->position, nullptr, 0, game->ply, 0, 0, 0, 0);
    game->searchtree.PrintOrdinatedMoves();
}

void InOut::BookMoves() { book.PrintMoves(game->position); }
