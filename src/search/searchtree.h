// The search object: iterative deepening, the node and quiescence searches, the move picker, pondering and perft.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/movestruct.h"
#include "board/position.h"
#include "board/replist.h"
#include "board/types.h"
#include "eval/evaluation.h"

struct HashEntry;
class SearchPool;

// A node counter that the thread owning it counts and other threads may read meanwhile.
struct NodeCounter {
    std::atomic<uint32_t> value{0};
    operator uint32_t() const { return value.load(std::memory_order_relaxed); }
    NodeCounter& operator=(uint32_t v) {
        value.store(v, std::memory_order_relaxed);
        return *this;
    }
    NodeCounter& operator=(const NodeCounter& other) { return *this = static_cast<uint32_t>(other); }
    NodeCounter& operator++() { return *this = static_cast<uint32_t>(*this) + 1; }
    NodeCounter& operator--() { return *this = static_cast<uint32_t>(*this) - 1; }
};

// Search flags passed down the tree.
constexpr int SEARCH_REP = 1;
constexpr int SEARCH_PV = 2;
constexpr int SEARCH_EXT = 8;

// Flags of a ply record besides those of MakeMove (MF_*).
constexpr int PLY_ROOT_CHECK = 0x20;  // the root position is in check
constexpr int PLY_NULL_MOVE = 0x40;   // a null move is searched from this ply

// The record of the move made at one ply of the current path.
struct PlyInfo {
    int flags = 0;        // MakeMove flags (MF_*) and PLY_ROOT_CHECK, PLY_NULL_MOVE
    Move move = NOMOVE;
    int captured = 0;     // value of the captured piece in material units
};

// The staged move picker's record of one node.
constexpr int PICKER_ENTRIES = 5 + 3 * MAX_MOVES;
struct PlyMoves {
    int stage = 0;
    Move moves[PICKER_ENTRIES];
    int scores[PICKER_ENTRIES];
    const HashEntry* entry = nullptr;
    int check = 0;
    Move nextMove = NOMOVE;  // the move the next call will hand out when it is known already (else NOMOVE)
    int winBegin = 0, winEnd = 0, equalBegin = 0, equalEnd = 0, loseBegin = 0, loseEnd = 0;
    int quietBegin = 0, quietEnd = 0;
    int quietPicks = 0;    // quiet moves asked for so far
    int quietSorted = -1;  // once the quiet moves are sorted: the next one to hand out; -1 before
};
// Quiet moves picked by a scan before the rest are sorted.
constexpr int QUIET_SCANS = 2;

// The attacker words of both sides on the squares asked for so far, in one position: the captures of a
// node often share their target square.
struct SquareWords {
    Bitboard known = 0;
    int ours[64];
    int theirs[64];
};

// The pinned pieces of a node's side to move, once asked for.
struct Pins {
    Bitboard mask = 0;
    bool known = false;
};

// Score of a picker entry that has been handed out.
constexpr int PICKER_TAKEN = -100000000;
// Score of a quiescence capture that has been searched.
constexpr int QUIET_TAKEN = -10000;

class SearchTree {
public:
    Position* position = nullptr;
    int fifty = 0;
    int gamePly = 0;
    int timeForMove = 0;
    RepList* replist = nullptr;
    PlyInfo plies[MAX_PLY];
    NodeCounter nodes;
    NodeCounter qnodes;
    int iterDepth = 0;
    int64_t startTime = 0;  // milliseconds of the steady clock
    int history[2][7][64];
    Move killer1[2][MAX_PLY];
    Move killer2[2][MAX_PLY];
    Move scratch[MAX_MOVES];
    PlyMoves plyMoves[MAX_PLY];
    int rootAlpha = 0, rootBeta = 0;
    MoveStruct rootLine[MAX_PLY];
    MoveStruct ponderMove;
    int bestScore = 0;
    std::atomic<int> stop{0};
    // Once the opponent has played the move a ponder search predicted, the ponder search goes on as the
    // search for the engine's move and starts no iteration after these milliseconds from its start (-1: no
    // such move yet).
    std::atomic<int> ponderHitMs{-1};
    int maxDepth = 64;
    Move bestMove = NOMOVE;
    uint64_t perftNodes = 0;  // leaf counter of perft (64-bit)
    // Nodes (full-width and quiescence) after which the search stops like on the stop flag; none by default.
    uint64_t nodeLimit = UINT64_MAX;
    // When set, thinking lines go to this printer instead of the xboard form (score from the side to move).
    static inline void (*linePrinter)(SearchTree& tree, int score) = nullptr;
    // When set, called on the search thread when a search started at SearchThread is over.
    static inline void (*searchEnded)() = nullptr;
    int perftDepth = 0;       // depth of a perft run on the search thread
    bool perftCut = false;    // the last perft was stopped before its end
    // The stop flag is honoured once the iterations up to this depth are complete (3; 1 when time is short).
    int stopDepth = 3;
    // Milliseconds after which no new iteration is started in normal play (InitSearch: two thirds of the time).
    int softTime = 0;
    // The strength control's randomised move choice: each root move's score gets a bonus from 0 to
    // rootNoise, fixed for the search by noiseSeed. InitSearch clears it.
    int rootNoise = 0;
    uint32_t noiseSeed = 0;
    // The root moves a search is restricted to (legal moves of the root, each once); a count of 0 searches
    // every move. InitSearch clears it: only the caller that asks for a restriction sets it, after InitSearch.
    static constexpr int ROOT_FILTER_SIZE = 256;
    Move rootFilter[ROOT_FILTER_SIZE] = {};
    int rootFilterCount = 0;
    // A mate score ends the search (play); analysis goes on to its depth. InitSearch sets it.
    bool endOnMate = true;

    // Several best lines (MultiPV): each iteration searches line i among the root moves not in lines
    // 0..i-1 and prints the lines best first. multiPv is the count for the running search (settings'
    // MultiPV at its start, at most the legal root moves); multiIndex the line searched; printPv the
    // number of the line being printed (0 in a one-line search).
    static constexpr int MAX_MULTI_PV = 64;
    struct PvSlot {
        Move move = NOMOVE;
        int score = 0;
        Move line[MAX_PLY] = {};
    };
    PvSlot pvSlots[MAX_MULTI_PV];
    int multiPv = 1;
    int multiIndex = 0;
    int printPv = 0;

    // Progress of the running search for the analysis output: the deepest ply of this iteration, the
    // tablebase hits, the root move being searched (text, number) and the count of root moves.
    int selDepth = 0;
    uint64_t tbHits = 0;
    char currMoveText[8] = {};
    int currMoveNumber = 0;
    int rootMoveCount = 0;
    // Set by another thread to ask for one status line (xboard's "."), answered at the next check.
    std::atomic<int> statRequest{0};
    // When set, prints the progress line ("info depth ... nodes ... time ...") about once a second and,
    // with currMove, the root move being searched (called on the search thread).
    static inline void (*progressPrinter)(SearchTree& tree, bool currMove) = nullptr;
    // Nodes between two looks at the clock and the status request; the node count and time of the next.
    static constexpr uint64_t PROGRESS_NODES = 8192;
    uint64_t nextCheckNodes = 0;
    int64_t nextProgressMs = 0;
    // The quiescence search's ply at its first level (for selDepth).
    int quietPly = 0;
    // Thinking lines printed since the search started (SearchMain prints one at the end when there was none).
    int linesPrinted = 0;
    // This search thread's own evaluation (its scratch and its pawn table).
    Evaluation evaluator;
    // 0: the thread that owns the clock, the output, the stop and the move played; 1 and up: helper threads,
    // which search the same root silently and feed the shared table.
    int threadIndex = 0;
    // The pool whose helpers search under this tree's search while it runs (null: none), and the helpers'
    // node counts of the last search, added when they stopped.
    SearchPool* helpers = nullptr;
    uint64_t helperNodes = 0, helperQnodes = 0;
    // A thread's last completed iteration of the search (depth 0: none yet), kept by the helpers for the
    // searching thread; the searching thread holds the deepest of them here once the helpers have stopped.
    int completedDepth = 0;
    Move completedMove = NOMOVE;
    int completedScore = 0;

    // Set while this thread shares the search with others: moves being searched are marked in the shared
    // table of busy moves, and a node searches another thread's busy moves after its other ones (kept here).
    bool shareWork = false;
    static constexpr int MAX_DEFERRED = 32;
    Move deferred[MAX_PLY][MAX_DEFERRED];

    SearchTree();
    virtual ~SearchTree() {}

    void InitSearch(Position* pos, RepList* reps, int fiftyCount, int ply, int timeMs, int unused, int depthLimit,
                    int previousScore);
    static int SearchThread(SearchTree* tree);
    static int PonderThread(SearchTree* tree);
    static int PerftThread(SearchTree* tree);
    void SearchMain();
    void PonderMain();
    int WindowSearch(int sign, int previous, int flags);
    int root_search(int sign, int depth, int alpha, int beta, int flags, int fiftyCount);
    int search(int sign, int depth, int alpha, int beta, int flags, int fiftyCount, int ply, Move* parentLine);
    int quiet(int sign, int alpha, int beta, int level);
    int CaptureMovesAlpha(Move* moves, int* scores, int bound, int balance);
    int Quiescence();
    int NextMove(Move& move, int ply);
    // Static exchange value of a capture on square to: first gain, value of the capturing piece and the
    // attacker words of the side to move (already reduced by the capturer where it is) and of the opponent.
    static int SwapOff(int firstGain, int onSquare, int ours, int theirs);
    // Static exchange value of a generated capture or promotion in the current position (under-promotions -10).
    int CaptureValue(Move move) const;
    // The same, with the attacker words of the squares already asked for kept in words (one position's).
    int CaptureValue(Move move, SquareWords& words) const;
    void saveLine(Move* parentLine, Move move, const Move* line);
    void PrintThinkingLine(int sign, int score);
    // Resets the clock and the counters at the start of a search.
    void StartCounting();
    // One iteration of a search for several lines; the lines are printed at its end.
    void MultiPvIteration(int sign, int flags);
    // The move is one of the lines already found in this iteration.
    bool ShownLine(Move move) const {
        for (int i = 0; i < multiIndex; ++i)
            if (pvSlots[i].move == move) return true;
        return false;
    }
    // The root move m (its text) is searched as the number-th: noted for the progress output.
    void NoteRootMove(const char* text, int number);
    // Called every PROGRESS_NODES nodes: the status request and the progress line.
    void Progress();
    // The "stat01: time nodes ply mvleft mvtot mvname" line of xboard's analysis.
    void PrintStatus();
    // Prints a thinking line of first and the table's moves after it (a root answer from the table).
    void PrintTableLine(Move first, int score);
    // After a search with helpers: plays a helper's move when its completed iteration went deeper than the
    // searching thread's last completed one (done), unless the searching thread has found a mate.
    void TakeDeeperResult(int done, int flags);
    void PushHistoryAndKiller(Move move, int depth, int ply);
    void ResetKillersAndHistory();
    void PrintOrdinatedMoves();

    void Perft(Position& pos, int depth);
    void perft(int depth);

    // Pieces of the node search and the picker.
    int searchNode(int sign, int depth, int alpha, int beta, int flags, int fiftyCount, int ply, Move* parentLine,
                   int repeat);
    void GenerateCaptures(PlyMoves& pm);
    void GenerateQuiets(PlyMoves& pm);
    bool KillerAdmissible(const PlyMoves& pm, Move killer) const;
    int CaptureMovesAlpha(Move* moves, int* scores, int bound, int balance, int check);
    // The captures CaptureMovesAlpha keeps, each scored 100 x its first gain (the most its exchange can win).
    int QuietCaptureList(Move* moves, int* scores, int bound, int balance, int check);
    // The capture of such a list to search next, -1 when none is left: the highest exchange value (100 x,
    // as CaptureMovesAlpha scores it) among those not yet taken, the earliest of equals. A score is made exact
    // (exact[i] set) only when its bound could be the highest; words keeps the position's attacker words.
    int NextQuietCapture(const Move* moves, int* scores, bool* exact, int n, SquareWords& words) const;
    // After record's move by the side mover (in check before it when check is not 0): is mover's king attacked?
    // Only a king move, castling, en passant, an evasion or a piece leaving a line of its king can expose it.
    bool LeavesKingAttacked(const MoveStruct& record, int mover, int check) const {
        const int low = MoveLow(record.move);
        if (check == CHECK_NONE && !IsKingMove(low) && IsPlainMove(low)) {
            const int k = position->KingSquare(mover);
            if (!((rooklines[k] | bishoplines[k]) & squaremask[record.from])) return false;
        }
        return position->InCheck(mover) != CHECK_NONE;
    }
    // Legality of a pseudo-legal move of the side to move, decided before the move is made where the pinned
    // pieces decide it: 1 legal, 0 illegal, -1 when the move must be made and the king tested (king moves,
    // castling, en passant and every move out of check). A piece off its king's lines cannot expose it; the
    // pinned pieces are found when a piece on those lines first moves.
    int LegalityBefore(Move move, int check, Pins& pins) const {
        const int low = MoveLow(move);
        if (check != CHECK_NONE || IsKingMove(low) || !(IsPlainMove(low) || IsPromotion(low))) return -1;
        const Position& pos = *position;
        const int s = pos.side;
        const int k = pos.KingSquare(s);
        const int from = pos.squares(s)[SlotOf(low)];
        if (!((rooklines[k] | bishoplines[k]) & squaremask[from])) return 1;
        if (!pins.known) {
            pins.mask = pos.Pinned(s);
            pins.known = true;
        }
        return Position::StaysCovered(k, from, MoveTo(move), pins.mask);
    }
    // The bonus of a root move under the strength control (0 without it).
    int RootNoise(Move move) const {
        if (rootNoise <= 0) return 0;
        uint32_t h = (noiseSeed ^ (static_cast<uint32_t>(move) * 0x9E3779B1u)) * 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return static_cast<int>(h % static_cast<uint32_t>(rootNoise + 1));
    }
    // The root move may be searched: no restriction, or the move is one of the listed ones.
    bool RootAllowed(Move move) const {
        if (rootFilterCount == 0) return true;
        for (int i = 0; i < rootFilterCount; ++i)
            if (rootFilter[i] == move) return true;
        return false;
    }
    // The search is being stopped: the flag is set or the node limit reached, and the iterations that always
    // complete are done, or cost more than next to nothing (the flag then ends them from the second on, so a
    // clock in trouble keeps its shallow iterations wherever they are cheap, on a slow machine too).
    static constexpr uint32_t CHEAP_NODES = 20000;
    bool Stopping() const {
        return (iterDepth > stopDepth || (iterDepth > 1 && nodes + qnodes > CHEAP_NODES)) &&
               (stop.load(std::memory_order_relaxed) != 0 || (nodeLimit != UINT64_MAX && TotalNodes() >= nodeLimit));
    }
    // Nodes of this search, the helper threads' included.
    uint64_t TotalNodes() const {
        return uint64_t{nodes} + qnodes + helperNodes + helperQnodes + (helpers ? HelperNodesNow() : 0);
    }
    // Nodes the running helper threads have searched so far.
    uint64_t HelperNodesNow() const;
};

// Milliseconds of the steady (wall) clock.
int64_t NowMs();

// A search score as thinking lines show it: the side to move's, with mate scores in the protocol's form.
int ProtocolScore(int score);
