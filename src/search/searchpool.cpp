// The helper threads: their start, the hand-over of a search's root, their iterative deepening,
// the stop and the wait until every one is idle again.
#include "search/searchpool.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "board/position.h"
#include "board/replist.h"
#include "eval/pawnhashtable.h"
#include "search/hashtable.h"
#include "search/searchtree.h"
#include "search/settings.h"

// Keeps helper threads asleep between searches and lends them to one search at a time. Start
// copies the master's root into each helper's own tree, raises generation and wakes the threads;
// they run HelperSearch outside the lock until Stop flags them, waits for running to reach 0 and
// gathers their nodes and the deepest result. While busy or resizing is set, a new thread count is
// only noted, so the helper array stays fixed during a search. Stop belongs only after a Start
// that returned true.
SearchPool searchPool;

struct SearchPool::Helper {
    SearchTree tree;
    Position position;
    RepList replist;
    PawnHashTable* pawns = nullptr;
    uint64_t seen = 0;  // the last generation this helper took up

    // The evaluator gets the address of the pointer, not of a table, so a table that Start
    // replaces later is seen without setting it again.
    Helper() { tree.evaluator.pawnTable = &pawns; }
    ~Helper() { delete pawns; }
};

uint64_t SearchTree::HelperNodesNow() const { return helpers ? helpers->LiveNodes() : 0; }

SearchPool::~SearchPool() {
    std::unique_lock<std::mutex> lock(mutex);
    // The threads must be joined here: destroying a std::thread that is still joinable ends the
    // program.
    Resize(lock, 1);
}

size_t SearchPool::HelperBytes() { return sizeof(Helper); }

int SearchPool::Threads() {
    std::lock_guard<std::mutex> lock(mutex);
    return pendingThreads > 0 ? pendingThreads : threads;
}

void SearchPool::SetThreads(int count) {
    if (count < 1) count = 1;
    if (count > MAX_THREADS) count = MAX_THREADS;
    std::unique_lock<std::mutex> lock(mutex);
    // The helpers are in use or being joined, so the count is only noted for the next Start; a
    // later call overwrites it.
    if (busy || resizing) {
        pendingThreads = count;
        return;
    }
    pendingThreads = 0;
    if (count != threads) Resize(lock, count);
}

// Ends and joins the old helpers, then starts new ones up to the first failure, so entries 1 to
// threads - 1 are filled without gaps; the loops of the other methods use them without a null
// test. The lock is held again on return.
void SearchPool::Resize(std::unique_lock<std::mutex>& lock, int count) {
    // The lock is let go while the old threads end: a search that starts meanwhile waits for the new ones.
    resizing = true;
    quitting = true;
    lock.unlock();
    wake.notify_all();
    for (int i = 1; i < threads; ++i)
        if (workers[i].joinable()) workers[i].join();
    lock.lock();
    quitting = false;
    for (int i = 1; i < threads; ++i) {
        delete helpers[i];
        helpers[i] = nullptr;
    }
    threads = 1;
    int started = 1;
    for (int i = 1; i < count; ++i) {
        Helper* h = new (std::nothrow) Helper;
        if (h == nullptr) break;
        h->tree.threadIndex = i;
        // A new helper counts as up to date; with seen left at 0 it would take an earlier
        // generation for new work and search at once.
        h->seen = generation;
        helpers[i] = h;
        try {
            workers[i] = std::thread(&SearchPool::Work, this, h);
        } catch (const std::system_error&) {
            delete h;
            helpers[i] = nullptr;
            break;
        }
        started = i + 1;
    }
    threads = started;
    resizing = false;
    idle.notify_all();
    if (started < count) std::printf("Only %d of %d search threads could be started\n", started, count);
}

void SearchPool::Work(Helper* helper) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return quitting || helper->seen != generation; });
        if (quitting) return;
        helper->seen = generation;
        lock.unlock();
        HelperSearch(helper->tree);
        lock.lock();
        if (--running == 0) idle.notify_all();
    }
}

bool SearchPool::Start(SearchTree& master) {
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [&] { return !resizing; });
    if (busy) return false;
    if (pendingThreads > 0) {
        const int count = pendingThreads;
        pendingThreads = 0;
        // Resize returns with the lock held, so no other Start can slip in between it and setting
        // busy.
        if (count != threads) Resize(lock, count);
    }
    if (threads <= 1) return false;
    // A limited strength is measured on one thread's search.
    if (settings.limitStrength && settings.elo < SearchSettings::MAX_ELO) return false;
    busy = true;
    const PawnHashTable* shared = pawnHashTable;
    const uint32_t pawnCount = shared ? shared->count : 0;
    for (int i = 1; i < threads; ++i) {
        Helper& h = *helpers[i];
        SearchTree& t = h.tree;
        // The helper's pawn table follows the engine's size (allocated only when the size changes).
        if ((h.pawns ? h.pawns->count : 0) != pawnCount) {
            delete h.pawns;
            h.pawns = pawnCount ? new PawnHashTable(static_cast<int>(pawnCount / 65536), false) : nullptr;
        }
        h.position = *master.position;
        RepList* reps = nullptr;
        if (master.replist) {
            h.replist = *master.replist;
            reps = &h.replist;
        }
        t.InitSearch(&h.position, reps, master.fifty, master.gamePly, master.timeForMove, 0, master.maxDepth,
                     master.bestScore);
        // Overrides the 3 set by InitSearch, so it must follow that call: Stopping() then honours
        // the flag from iteration 1 on (1 > 0), and Stop need not wait for the first three
        // iterations.
        t.stopDepth = 0;
        t.nodeLimit = UINT64_MAX;
        t.rootFilterCount = master.rootFilterCount;
        for (int k = 0; k < master.rootFilterCount; ++k) t.rootFilter[k] = master.rootFilter[k];
        std::memcpy(t.history, master.history, sizeof t.history);
        std::memcpy(t.killer1, master.killer1, sizeof t.killer1);
        std::memcpy(t.killer2, master.killer2, sizeof t.killer2);
        t.nodes = t.qnodes = 0;
        t.shareWork = true;
    }
    if (hashTable) StoreWord(hashTable->sharedSearch, true);
    ++generation;
    running = threads - 1;
    master.helpers = this;
    master.shareWork = true;
    lock.unlock();
    wake.notify_all();
    return true;
}

void SearchPool::Stop(SearchTree& master) {
    std::unique_lock<std::mutex> lock(mutex);
    for (int i = 1; i < threads; ++i) helpers[i]->tree.stop = 1;
    idle.wait(lock, [&] { return running == 0; });
    busy = false;
    if (hashTable) StoreWord(hashTable->sharedSearch, false);
    master.completedDepth = 0;
    for (int i = 1; i < threads; ++i) {
        const SearchTree& t = helpers[i]->tree;
        master.helperNodes += t.nodes;
        master.helperQnodes += t.qnodes;
        // The deepest completed iteration, the higher score between equal depths.
        if (t.completedDepth > master.completedDepth ||
            (t.completedDepth == master.completedDepth && t.completedDepth > 0 && t.completedScore > master.completedScore)) {
            // With helpers at depth 12 score 30, depth 13 score 10 and depth 13 score 25, in that
            // order, each replaces the one before and the last is kept.
            master.completedDepth = t.completedDepth;
            master.completedMove = t.completedMove;
            master.completedScore = t.completedScore;
        }
    }
    // From here TotalNodes takes the helpers' share from helperNodes and helperQnodes; with the
    // pool still attached the same nodes would count twice.
    master.helpers = nullptr;
    master.shareWork = false;
}

uint64_t SearchPool::LiveNodes() const {
    uint64_t sum = 0;
    // Widened to 64 bits before adding, since the sum of two 32-bit counters could wrap. The
    // counters move on while they are read, so the sum is a running figure.
    for (int i = 1; i < threads; ++i) sum += uint64_t{helpers[i]->tree.nodes} + helpers[i]->tree.qnodes;
    return sum;
}

void SearchPool::HelperSearch(SearchTree& t) {
    const int sign = t.position->side == WHITE ? 1 : -1;
    // No thinking output: the searching thread prints its own lines.
    int flags = SEARCH_REP | SEARCH_EXT;
    if (t.replist == nullptr) flags &= ~SEARCH_REP;
    t.startTime = NowMs();
    t.completedDepth = 0;
    // A helper goes on past the searching thread's depth limit until it is stopped: its deeper results
    // still feed the table while the searching thread completes its last iteration.
    for (t.iterDepth = 1; t.iterDepth < 64; ++t.iterDepth) {
        t.WindowSearch(sign, t.bestScore, flags);
        // Tested before the result is noted, so an iteration cut short does not replace the last
        // complete one.
        if (t.Stopping()) break;
        if (!IsNoMove(t.bestMove)) {
            t.completedDepth = t.iterDepth;
            t.completedMove = t.bestMove;
            t.completedScore = t.bestScore;
        }
    }
}
