// The search thread: thinking on the engine's move with a timed wait, pondering and analysis in the
// background, and stopping them.
#include <chrono>
#include <cstdio>

#include "book/book.h"
#include "game/game.h"
#include "io/inout.h"

void Game::Launch(int (*body)(SearchTree*)) {
    if (thread.joinable()) StopST();
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        searchDone = false;
    }
    thread = std::thread([this, body] {
        body(&searchtree);
        {
            std::lock_guard<std::mutex> lock(doneMutex);
            searchDone = true;
        }
        doneSignal.notify_all();
    });
}

void Game::Join() {
    searchtree.stop = 1;
    thread.join();
}

void Game::StartAndWaitST(int timeMs) {
    Launch(&SearchTree::SearchThread);
    if (timeMs >= 1) {
        std::unique_lock<std::mutex> lock(doneMutex);
        doneSignal.wait_for(lock, std::chrono::milliseconds(timeMs), [this] { return searchDone; });
    }
    Join();
}

bool Game::SearchRunning() {
    std::lock_guard<std::mutex> lock(doneMutex);
    return thread.joinable() && !searchDone;
}

void Game::StartST() { Launch(&SearchTree::SearchThread); }

void Game::StopST() {
    if (!thread.joinable()) return;
    Join();
}

int Game::GetMove(Move& move, int timeMs, int depthLimit) {
    Move bookMove = NOMOVE;
    bookAnswer = false;
    if (book.GetNextMove(bookMove, position.side)) {
        // A move of a corrupt or foreign book that cannot be played here leaves the book.
        if (IsLegalMove(bookMove)) {
            move = bookMove;
            bookAnswer = true;
            if (inout.post) book.PrintMoves(position);
            return 0;
        }
        book.inBook = 0;
    }
    searchtree.InitSearch(&position, &replist, fifty, ply, timeMs, 0, depthLimit, scores[ply]);
    searchtree.bestMove = NOMOVE;
    StartAndWaitST(timeMs);
    move = searchtree.bestMove;
    // A search that completed no iteration (a depth limit of one) or that was handed a position without a
    // legal move leaves no playable move; play the first legal move, if there is one.
    if (!IsLegalMove(move)) move = FirstLegalMove();
    scores[ply] = searchtree.bestScore;
    if (ply + 1 < MAX_GAME_PLY) scores[ply + 1] = searchtree.bestScore;
    return 0;
}

void Game::Analyze(int depthLimit) {
    searchtree.InitSearch(&position, &replist, fifty, ply, 0, 0, depthLimit, scores[ply]);
    searchtree.bestMove = NOMOVE;
    StartST();
}

void Game::Ponder(int depthLimit) {
    Move bookMove = NOMOVE;
    if (book.GetNextMove(bookMove, position.side)) {
        if (IsLegalMove(bookMove)) {
            if (inout.post) book.PrintMoves(position);
            return;
        }
        book.inBook = 0;
    }
    // Predict the opponent's reply with a shallow search on this thread.
    searchtree.InitSearch(&position, &replist, fifty, ply, 0, 0, 3, scores[ply]);
    searchtree.bestMove = NOMOVE;
    searchtree.SearchMain();
    const Move predicted = searchtree.bestMove;
    searchtree.maxDepth = depthLimit;
    searchtree.ponderMove.move = predicted;
    searchtree.bestScore = scores[ply];
    // A forced reply makes the prediction search raise the stop flag; the ponder search starts afresh.
    searchtree.stop = 0;
    if (!IsLegalMove(predicted)) return;
    Launch(&SearchTree::PonderThread);
}
