// The helper threads of the parallel search: started once for a thread count and waiting between searches,
// each with its own search object, position, repetition list and pawn table on the heap. While a search runs
// they search its root silently and feed the shared transposition table.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class SearchTree;

class SearchPool {
public:
    static constexpr int MAX_THREADS = 128;

    SearchPool() {}
    virtual ~SearchPool();
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // Sets the number of search threads, the searching thread included (1 to MAX_THREADS). Threads that
    // cannot be started leave fewer, reported in one line. During a search the change waits for its end.
    void SetThreads(int count);
    // Search threads in use (or to be used from the next search on).
    int Threads();
    // Starts the helpers on the root of master's search (called by master's thread as the search starts);
    // false when there are none or another search has them.
    bool Start(SearchTree& master);
    // Stops the helpers, waits until each is idle and adds their node counts to master's.
    void Stop(SearchTree& master);
    // Nodes of the helpers in the search that runs.
    uint64_t LiveNodes() const;
    // Bytes of one helper thread's search data (its pawn table not included).
    static size_t HelperBytes();

private:
    struct Helper;
    void Work(Helper* helper);
    // Replaces the helpers by count - 1 new ones; under the lock, no search running.
    void Resize(std::unique_lock<std::mutex>& lock, int count);
    // The helper's own iterative deepening over every depth (the table of busy moves splits the work).
    static void HelperSearch(SearchTree& tree);

    Helper* helpers[MAX_THREADS] = {};
    std::thread workers[MAX_THREADS];
    int threads = 1;         // search threads started, the searching thread included
    int pendingThreads = 0;  // a count asked for during a search (0: none)
    std::mutex mutex;
    std::condition_variable wake, idle;
    uint64_t generation = 0;  // counts the searches the helpers were started on
    int running = 0;          // helpers still working on the current generation
    bool busy = false;        // a search has the helpers
    bool resizing = false;    // the helpers are being replaced (the lock is let go meanwhile)
    bool quitting = false;
};

extern SearchPool searchPool;
