// The search thread: thinking on the engine's move while input is read, pondering and analysis in the
// background, perft, and stopping them. Without a thread the search runs on the main thread.
#include <sys/time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "book/book.h"
#include "game/game.h"
#include "search/settings.h"

namespace {

// The stop flag that the interval timer raises when a search has to run on the main thread.
std::atomic<int>* alarmStop = nullptr;
void OnAlarm(int) {
    if (alarmStop) alarmStop->store(1);
}

}  // namespace

bool Game::Launch(int (*body)(SearchTree*)) {
    if (thread.joinable()) StopST();
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        searchDone = false;
    }
    try {
        thread = std::thread([this, body] {
            body(&searchtree);
            {
                std::lock_guard<std::mutex> lock(doneMutex);
                searchDone = true;
            }
            doneSignal.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to be had (address space or thread limits): the caller goes on without one.
        std::lock_guard<std::mutex> lock(doneMutex);
        searchDone = true;
        std::printf("Search thread could not be started: searching on the main thread\n");
        return false;
    }
    return true;
}

void Game::Join() {
    searchtree.stop = 1;
    thread.join();
    pondering = false;
}

int Game::WaitForSearch(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Lines already kept (the search was started by one of them) may hold one that ends it.
    if (settings.abandonPending && settings.abandonPending(settings)) return 1;
    bool watching = settings.pollInput != nullptr;
    std::unique_lock<std::mutex> lock(doneMutex);
    for (;;) {
        if (searchDone) return 0;
        if (timeoutMs >= 0 && Clock::now() >= deadline) return 0;
        if (watching) {
            lock.unlock();
            const SearchSettings::InputEvent event = settings.pollInput(settings);
            lock.lock();
            switch (event) {
                case SearchSettings::INPUT_NONE: watching = false; break;
                // At the end of input the search ends now: a timed one with its best move so far.
                case SearchSettings::INPUT_ENDED: return timeoutMs < 0 ? 1 : 0;
                case SearchSettings::INPUT_ABANDON: return 1;
                case SearchSettings::INPUT_MOVE_NOW: return 0;
                case SearchSettings::INPUT_READ: continue;
                case SearchSettings::INPUT_WAIT: break;
            }
        }
        // Short slices while input is watched; the end of the search wakes the wait at once.
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(watching ? 2 : 1000);
        if (timeoutMs >= 0 && deadline < until) until = deadline;
        doneSignal.wait_until(lock, until, [this] { return searchDone; });
    }
}

void Game::SearchHere(int timeMs) {
    // An interval timer raises the stop flag when the time is over, as the timed wait would.
    struct sigaction action = {}, previous = {};
    action.sa_handler = OnAlarm;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    alarmStop = &searchtree.stop;
    sigaction(SIGALRM, &action, &previous);
    itimerval timer = {};
    if (timeMs >= 1) {
        timer.it_value.tv_sec = timeMs / 1000;
        timer.it_value.tv_usec = (timeMs % 1000) * 1000;
        setitimer(ITIMER_REAL, &timer, nullptr);
    } else {
        searchtree.stop = 1;
    }
    searchtree.SearchMain();
    const itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    alarmStop = nullptr;
}

int Game::StartAndWaitST(int timeMs) {
    if (!Launch(&SearchTree::SearchThread)) {
        SearchHere(timeMs);
        return 0;
    }
    const int abandoned = timeMs >= 1 ? WaitForSearch(timeMs) : 0;
    Join();
    return abandoned;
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
    const int softTime = softTimeForMove;
    softTimeForMove = -1;
    lastSearchMs = 0;
    Move bookMove = NOMOVE;
    bookAnswer = false;
    if (book.GetNextMove(bookMove, position)) {
        // A move of a corrupt or foreign book that cannot be played here leaves the book.
        if (IsLegalMove(bookMove)) {
            move = bookMove;
            bookAnswer = true;
            if (settings.post) book.PrintMoves(position);
            return 0;
        }
        book.inBook = 0;
    }
    searchtree.InitSearch(&position, &replist, fifty, ply, timeMs, 0, depthLimit, scores[ply]);
    if (softTime >= 0) searchtree.softTime = softTime;
    searchtree.bestMove = NOMOVE;
    const uint64_t nodeLimit = searchtree.nodeLimit;
    LimitStrength();
    const int64_t begin = NowMs();
    const int abandoned = StartAndWaitST(timeMs);
    lastSearchMs = NowMs() - begin;
    searchtree.nodeLimit = nodeLimit;
    if (abandoned != 0) {
        move = NOMOVE;
        return 1;
    }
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
    // Analysis goes on after a mate is found, to its depth or until it is stopped.
    searchtree.endOnMate = false;
    StartST();
}

void Game::Ponder(int depthLimit) {
    // A limited strength thinks only on its own time.
    if (settings.limitStrength && settings.elo < SearchSettings::MAX_ELO) return;
    Move bookMove = NOMOVE;
    if (book.GetNextMove(bookMove, position)) {
        if (IsLegalMove(bookMove)) {
            if (settings.post) book.PrintMoves(position);
            return;
        }
        book.inBook = 0;
    }
    // Predict the opponent's reply with a shallow search on this thread.
    searchtree.InitSearch(&position, &replist, fifty, ply, 0, 0, 3, scores[ply]);
    searchtree.bestMove = NOMOVE;
    // Its lines would show the opponent's view of the position: the prediction is searched without them.
    const int post = settings.post;
    settings.post = 0;
    searchtree.SearchMain();
    settings.post = post;
    const Move predicted = searchtree.bestMove;
    searchtree.maxDepth = depthLimit;
    searchtree.ponderMove.move = predicted;
    searchtree.bestScore = scores[ply];
    // A forced reply makes the prediction search raise the stop flag; the ponder search starts afresh.
    searchtree.stop = 0;
    if (!IsLegalMove(predicted)) return;
    position.MoveToStringLong(predicted, ponderText);
    ponderStartMs = NowMs();
    pondering = Launch(&SearchTree::PonderThread);
}

bool Game::IsPonderHit(const char* text) const {
    if (!pondering) return false;
    const size_t n = std::strlen(ponderText);
    return n > 0 && std::strncmp(text, ponderText, n) == 0 && (text[n] == 0 || text[n] == '\n' || text[n] == ' ');
}

int Game::PonderHit(const char* text, int timeMs, int& result, Move& move) {
    // No new iteration after the soft time of the move, counted from the start of the pondering.
    const int softTime = softTimeForMove >= 0 ? softTimeForMove : static_cast<int>((2 * static_cast<int64_t>(timeMs)) / 3);
    softTimeForMove = -1;
    searchtree.ponderHitMs = softTime < 0 ? 0 : softTime;
    const int64_t begin = NowMs();
    // The time pondered counts as thinking done: the move's time less what was pondered is left.
    const int64_t left = timeMs - (begin - ponderStartMs);
    const int abandoned = left >= 1 ? WaitForSearch(static_cast<int>(left)) : 0;
    Join();
    lastSearchMs = NowMs() - begin;
    move = searchtree.bestMove;
    result = PlayMove(text);
    if (result != PLAY_ON || abandoned) {
        move = NOMOVE;
        return abandoned;
    }
    if (!IsLegalMove(move)) {
        move = NOMOVE;
        return 0;
    }
    scores[ply] = searchtree.bestScore;
    if (ply + 1 < MAX_GAME_PLY) scores[ply + 1] = searchtree.bestScore;
    return 0;
}

void Game::Perft(int depth) {
    searchtree.position = &position;
    searchtree.perftDepth = depth;
    searchtree.stop = 0;
    if (!Launch(&SearchTree::PerftThread)) {
        searchtree.Perft(position, depth);
        return;
    }
    // A line that ends the game or the program, or the end of input, stops the count.
    WaitForSearch(-1);
    Join();
}
