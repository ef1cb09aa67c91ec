// Starting a game, taking a move back, and the stalemate and resignation tests.
#include "game/game.h"

#include <cstdio>
#include <cstdlib>

#include "book/book.h"
#include "eval/pawnhashtable.h"
#include "search/hashtable.h"

namespace {
const char* const kInitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";
}

Game::Game() {
    for (int i = 0; i < MAX_GAME_PLY; ++i) scores[i] = 0;
    NewGame(nullptr);
}

Game::~Game() { StopST(); }

int Game::NewGame(const char* fen) {
    int clock = 0;
    if (fen) {
        if (position.SetPosition(fen, &clock) != 0) return -1;
        std::srand(static_cast<unsigned>(NowMs()));
        // The initial position set up by its FEN is the start of a game like any other.
        if (IsStartPosition(position))
            book.Reset();
        else
            book.OutOfBook();
    } else {
        std::srand(static_cast<unsigned>(NowMs()));
        position.SetPosition(kInitialFen);
        book.Reset();
    }
    searchtree.ResetKillersAndHistory();
    if (hashTable) hashTable->ResetHash();
    if (pawnHashTable) pawnHashTable->ResetPawnHash();
    replist.Reset(position.code);
    fifty = clock < 0 ? 0 : clock > 99 ? 99 : clock;
    ply = 0;
    scores[0] = scores[1] = 0;
    return 0;
}

bool Game::IsStartPosition(const Position& position) {
    static const Position start(kInitialFen);
    return position.code == start.code && position.castle == start.castle && position.ep == start.ep &&
           position.side == start.side;
}

void Game::UndoLastMove() {
    if (ply == 0) return;
    --ply;
    position.UndoMove(moves[ply]);
    fifty = fiftyBefore[ply];
    RebuildRepList();
}

void Game::RebuildRepList() {
    // The list starts at the newest position reached by an irreversible move (or the game's start) and
    // gains one entry for every later move that added one, dropping the oldest half when it fills up,
    // exactly as the moves themselves did. The keys come from the record: each holds the key before its move.
    int start = ply;
    while (start > 0 && listStep[start - 1] != REPLIST_RESET) --start;
    replist.Reset(start < ply ? moves[start].code : position.code);
    for (int q = start + 1; q <= ply; ++q) {
        if (listStep[q - 1] != REPLIST_ADDED) continue;
        if (replist.count >= REPLIST_GAME_ROOM) DropOldestPositions();
        replist.Add(q < ply ? moves[q].code : position.code, 0);
    }
}

bool Game::IsStale() { return FirstLegalMove() == NOMOVE; }

bool Game::TestResign() {
    if (ply <= 20) return false;
    if (scores[ply - 2] >= -500) return false;
    const int fs = (scores[ply - 12] + scores[ply - 14] + scores[ply - 16] + scores[ply - 18] + scores[ply - 20]) / 5;
    const int ls = (scores[ply - 2] + scores[ply - 4] + scores[ply - 6] + scores[ply - 8] + scores[ply - 10]) / 5;
    std::printf("fs=%d ls=%d\n", fs, ls);
    return fs < -500 && ls < fs - 100;
}

bool Game::IsLegalMove(Move move) { return position.IsLegal(move); }

Move Game::FirstLegalMove() {
    Move list[MAX_MOVES];
    const int n = position.AllMoves(list, position.InCheck(position.side));
    for (int i = 0; i < n; ++i)
        if (position.KeepsKingSafe(list[i])) return list[i];
    return NOMOVE;
}
