// The search driver: iterative deepening, aspiration windows, the root search and the thinking lines.
#include <cstdio>
#include <utility>

#include "search/hashtable.h"
#include "search/searchpool.h"
#include "search/searchtree.h"
#include "search/settings.h"

namespace {

inline uint32_t KeyLow(const Position& p) { return static_cast<uint32_t>(p.code); }
inline uint32_t KeyHigh(const Position& p) { return static_cast<uint32_t>(p.code >> 32); }
inline bool IsMate(int score) { return score > MATE_BOUND || score < -MATE_BOUND; }

}  // namespace

int SearchTree::SearchThread(SearchTree* tree) {
    tree->SearchMain();
    // A status request that came too late for the search is answered at its end.
    if (tree->statRequest.exchange(0) != 0) tree->PrintStatus();
    if (searchEnded) searchEnded();
    return 0;
}

void SearchTree::SearchMain() {
    iterDepth = 1;
    const int sign = position->side == WHITE ? 1 : -1;
    int flags = SEARCH_REP | SEARCH_EXT;
    if (settings.post) flags |= SEARCH_PV;
    // The diagnostics set the search up without a repetition list.
    if (replist == nullptr) flags &= ~SEARCH_REP;
    StartCounting();
    linesPrinted = 0;
    // Several lines: no more than the root moves that may be searched.
    multiPv = settings.multiPv;
    if (multiPv > 1) {
        Move list[MAX_MOVES];
        const int legal = position->LegalMoves(list);
        int allowed = 0;
        for (int i = 0; i < legal; ++i) allowed += RootAllowed(list[i]) ? 1 : 0;
        multiPv = multiPv < allowed ? multiPv : allowed < MAX_MULTI_PV ? allowed : MAX_MULTI_PV;
        for (PvSlot& slot : pvSlots) slot.score = bestScore;
    }
    const bool helped = searchPool.Start(*this);
    int done = 0;
    while (iterDepth < maxDepth) {
        selDepth = 0;
        if (multiPv > 1)
            MultiPvIteration(sign, flags);
        else
            WindowSearch(sign, bestScore, flags);
        const int64_t elapsed = NowMs() - startTime;
        const bool stopped = Stopping();
        if (!stopped) done = iterDepth;
        const bool finished = stopped || (IsMate(bestScore) && endOnMate) ||
                              (settings.mode == MODE_NORMAL && iterDepth > stopDepth && elapsed > softTime);
        ++iterDepth;
        if (finished) break;
    }
    if (helped) {
        searchPool.Stop(*this);
        TakeDeeperResult(done, flags);
    }
    // A search that printed nothing (its answers came from the table, or too shallow for the thinking
    // output) still shows one line for its position, at the depth of its last complete iteration.
    const int complete = Stopping() ? iterDepth - 2 : iterDepth - 1;
    if ((flags & SEARCH_PV) && linesPrinted == 0 && complete >= 1) {
        const int next = iterDepth;
        iterDepth = complete;
        PrintTableLine(bestMove, bestScore);
        iterDepth = next;
    }
}

void SearchTree::TakeDeeperResult(int done, int flags) {
    if (multiPv > 1 || completedDepth <= done || IsNoMove(completedMove) || IsMate(bestScore)) return;
    if (!position->IsPseudoLegal(completedMove)) return;
    bestMove = completedMove;
    bestScore = completedScore;
    // Its line is shown at its depth, the moves after the first from the table.
    if ((flags & SEARCH_PV) && (completedDepth >= settings.minOut || IsMate(bestScore))) {
        const int next = iterDepth;
        iterDepth = completedDepth;
        PrintTableLine(bestMove, bestScore);
        iterDepth = next;
    }
}

void SearchTree::StartCounting() {
    startTime = NowMs();
    nodes = qnodes = 0;
    helperNodes = helperQnodes = 0;
    selDepth = 0;
    tbHits = 0;
    currMoveNumber = 0;
    currMoveText[0] = 0;
    rootMoveCount = position->LegalMoves(scratch);
    if (rootFilterCount > 0) rootMoveCount = rootFilterCount;
    statRequest = 0;
    nextCheckNodes = PROGRESS_NODES;
    nextProgressMs = startTime + 1000;
}

void SearchTree::MultiPvIteration(int sign, int flags) {
    // Line i is the best of the moves not in lines 0..i-1, its window centred on line i's last score.
    int found = 0;
    for (multiIndex = 0; multiIndex < multiPv; ++multiIndex) {
        PvSlot& slot = pvSlots[multiIndex];
        // Line 1 keeps the best move so far, as a one-line search does; a later line must find its own.
        if (multiIndex > 0) bestMove = NOMOVE;
        WindowSearch(sign, slot.score, flags);
        if (Stopping() || IsNoMove(bestMove)) break;
        slot.move = bestMove;
        slot.score = bestScore;
        int k = 0;
        for (; k < MAX_PLY - 1 && !IsNoMove(rootLine[k].move); ++k) slot.line[k] = rootLine[k].move;
        slot.line[k] = rootLine[k].move;
        ++found;
    }
    multiIndex = 0;
    // A stop inside the first line leaves what it found, as in a one-line search.
    if (found == 0) return;
    // Best first (a later line can score above an earlier one when the search is unstable).
    for (int i = 1; i < found; ++i)
        for (int j = i; j > 0 && pvSlots[j].score > pvSlots[j - 1].score; --j) std::swap(pvSlots[j], pvSlots[j - 1]);
    bool mate = false;
    for (int i = 0; i < found; ++i) mate = mate || IsMate(pvSlots[i].score);
    const auto showLine = [this](const PvSlot& slot) {
        int k = 0;
        for (; k < MAX_PLY - 1 && !IsNoMove(slot.line[k]); ++k) rootLine[k].move = slot.line[k];
        rootLine[k].move = slot.line[k];
    };
    if ((flags & SEARCH_PV) && (iterDepth >= settings.minOut || mate) && found == multiPv) {
        for (int i = 0; i < found; ++i) {
            showLine(pvSlots[i]);
            printPv = i + 1;
            PrintThinkingLine(sign, pvSlots[i].score);
        }
        printPv = 0;
    }
    showLine(pvSlots[0]);
    bestMove = pvSlots[0].move;
    bestScore = pvSlots[0].score;
}

// Searches a narrow window around the previous score and recentres a wider one on each result that
// falls outside. From 20 the first window is -13 to 53; a result of 80 leads to -19 to 179. After
// half-widths of 33, 99, 166 and 266 have failed, the full window settles it.
int SearchTree::WindowSearch(int sign, int previous, int flags) {
    static constexpr int kWidths[3] = {99, 166, 266};
    int alpha = previous - 33, beta = previous + 33;
    rootAlpha = alpha;
    rootBeta = beta;
    for (int k = 0; k < 4; ++k) {
        const int r = root_search(sign, iterDepth, alpha, beta, flags, fifty);
        // A stopped search may return an unfinished score, so it must not be used to place the
        // next window.
        if (Stopping()) return r;
        if (alpha < r && r < beta) return r;
        if (k < 3) {
            alpha = r - kWidths[k];
            beta = r + kWidths[k];
            rootAlpha = alpha;
            rootBeta = beta;
        }
    }
    rootAlpha = alpha = -INFINITE_SCORE;
    rootBeta = beta = INFINITE_SCORE;
    return root_search(sign, iterDepth, alpha, beta, flags, fifty);
}

int SearchTree::root_search(int sign, int depth, int alpha, int beta, int flags, int fiftyCount) {
    Position& pos = *position;
    ++nodes;
    const int side = pos.side;
    const int check = pos.InCheck(side);
    PlyInfo& rec = plies[0];
    rec.flags = check ? PLY_ROOT_CHECK : 0;
    rec.move = NOMOVE;
    rec.captured = 0;
    const uint32_t keyLow = KeyLow(pos), keyHigh = KeyHigh(pos);
    HashEntry found;
    HashEntry* e = hashTable ? hashTable->GetPosition(keyLow, keyHigh, gamePly, found) : nullptr;
    // With the root moves restricted (or given the strength control's bonus) the table's bounds and moves
    // belong to the whole position: its move only orders the search, and the result is not stored for it.
    const bool restricted = rootFilterCount > 0 || rootNoise > 0;
    // Several lines need every line searched; lines after the first are not the position's result.
    const bool store = !restricted && multiIndex == 0;
    // With helper threads the root entry is often theirs: the searching thread searches its root anyway, so
    // that its iterations print their lines (the moves below it come from the table at once).
    if (e && !restricted && multiPv == 1 && helpers == nullptr && EntryDepth(&found) >= depth) {
        const uint32_t type = EntryType(&found);
        if (type == HASH_EXACT && pos.IsPseudoLegal(EntryMove(&found))) {
            bestScore = found.score;
            bestMove = EntryMove(&found);
            // Shown like a best move found inside the window (outside it the window search asks again).
            if ((flags & SEARCH_PV) && alpha < bestScore && bestScore < beta &&
                (depth >= settings.minOut || IsMate(bestScore)))
                PrintTableLine(bestMove, bestScore);
            return found.score;
        }
        if (iterDepth <= 2 &&
            ((type == HASH_LOWER && found.score >= beta) || (type == HASH_UPPER && found.score <= alpha)))
            return found.score;
    }
    PlyMoves& pm = plyMoves[0];
    pm.stage = 0;
    pm.entry = e;
    pm.check = check;
    int result = alpha;
    int tried = 0, illegal = 0;
    bool lineFound = false;
    Move legalMove = NOMOVE;
    Move best = NOMOVE;
    int bestFlags = 0;
    Move line[MAX_PLY];
    MoveStruct record;
    Move m;
    while (NextMove(m, 0)) {
        if (restricted && !RootAllowed(m)) continue;
        if (multiIndex > 0 && ShownLine(m)) continue;
        ++tried;
        char text[8];
        pos.MoveToStringLong(m, text);
        record.move = m;
        const int f = pos.MakeMove(record) | (check ? PLY_ROOT_CHECK : 0);
        if (hashTable) hashTable->Prefetch(pos.code);
        rec.flags = f;
        if (LeavesKingAttacked(record, side, check)) {
            ++illegal;
            pos.UndoMove(record);
            continue;
        }
        legalMove = m;
        NoteRootMove(text, tried - illegal + multiIndex);
        rec.move = m;
        rec.captured = (f & MF_CAPTURE) ? piecevalue[record.captype] : 0;
        const int childFifty = (f & (MF_CAPTURE | MF_PAWN)) ? 0 : fiftyCount + 1;
        // The strength control's bonus n: the move is searched as if it scored n more (its window shifted).
        const int n = RootNoise(m);
        int t;
        if (lineFound) {
            t = n - search(-sign, depth - 1, n - result - 1, n - result, flags & ~SEARCH_PV, childFifty, 1, line);
            if (result <= t && t < beta)
                t = n - search(-sign, depth - 1, n - beta, n - result, flags, childFifty, 1, line);
        } else {
            t = n - search(-sign, depth - 1, n - beta, n - result, flags, childFifty, 1, line);
        }
        pos.UndoMove(record);
        if (t <= result || Stopping()) continue;
        result = t;
        if (t >= beta) {
            if (!(f & (MF_CAPTURE | MF_PROMOTION))) PushHistoryAndKiller(m, depth, 0);
            if (hashTable && store) hashTable->AddPosition(keyLow, keyHigh, depth, t, m, HASH_LOWER, gamePly);
            return t;
        }
        bestScore = t;
        bestMove = m;
        best = m;
        bestFlags = f;
        if ((flags & SEARCH_PV) && (depth >= settings.minOut || IsMate(t) || multiPv > 1)) {
            rootLine[0].move = m;
            int i = 0;
            while (!IsNoMove(line[i]) && i < MAX_PLY - 2) {
                rootLine[i + 1].move = line[i];
                ++i;
            }
            rootLine[i + 1].move = line[i];
            // The lines of a several-line search are printed together at the iteration's end.
            if (multiPv == 1) PrintThinkingLine(sign, t);
        }
        lineFound = true;
    }
    if (tried - illegal == 1 && settings.mode == MODE_NORMAL && result < beta && multiIndex == 0) {
        bestMove = legalMove;
        stop = 1;
        return result;
    }
    if (tried == illegal) {
        bestScore = check ? -MATE_SCORE : 0;
        bestMove = Terminator(check ? LINE_MATE : LINE_STALE);
        if (hashTable && store) hashTable->AddPosition(keyLow, keyHigh, 63, bestScore, NOMOVE, HASH_EXACT, gamePly);
        return bestScore;
    }
    if (Stopping()) return result;
    if (result > alpha) {
        if (!(bestFlags & (MF_CAPTURE | MF_PROMOTION))) PushHistoryAndKiller(best, depth, 0);
        if (hashTable && store) hashTable->AddPosition(keyLow, keyHigh, depth, result, best, HASH_EXACT, gamePly);
    } else if (hashTable && store) {
        hashTable->AddPosition(keyLow, keyHigh, depth, alpha, e ? EntryMove(e) : NOMOVE, HASH_UPPER, gamePly);
    }
    return result;
}

void SearchTree::PrintThinkingLine(int /*sign*/, int score) {
    ++linesPrinted;
    if (linePrinter) return linePrinter(*this, score);
    // One message: the line is written under the stream's lock so no other output lands inside it.
    flockfile(stdout);
    // The score is the side to move's at the root, mate scores in the protocol's form.
    std::printf("  %2d %7d ", iterDepth, ProtocolScore(score));
    // The node sum is printed unsigned so that a long analysis past 2^31 nodes does not show negative counts.
    std::printf("%6d %8u  ", static_cast<int>((NowMs() - startTime) / 10), static_cast<uint32_t>(TotalNodes()));
    position->PrintLine(stdout, rootLine);
    funlockfile(stdout);
}

int SearchTree::PonderThread(SearchTree* tree) {
    tree->PonderMain();
    return 0;
}

void SearchTree::PonderMain() {
    Position& pos = *position;
    iterDepth = 1;
    char text[8] = {};
    pos.MoveToStringLong(ponderMove.move, text);
    const int f = pos.MakeMove(ponderMove);
    const int sign = pos.side == WHITE ? 1 : -1;
    int flags = SEARCH_REP | SEARCH_EXT;
    if (settings.post) flags |= SEARCH_PV;
    if (replist == nullptr) flags &= ~SEARCH_REP;
    if (replist) replist->Add(pos.code, static_cast<uint16_t>(f & MF_IRREVERSIBLE));
    if (replist == nullptr || replist->Repetition(pos.code) < 3) {
        if (settings.post) std::printf("Hint: %s\n", text);
        StartCounting();
        multiPv = 1;
        const bool helped = searchPool.Start(*this);
        int done = 0;
        while (iterDepth < maxDepth) {
            WindowSearch(sign, bestScore, flags);
            if (!Stopping()) done = iterDepth;
            // After a ponder hit the time rule of play applies, the time pondered counted as thinking done.
            const int hit = ponderHitMs.load(std::memory_order_relaxed);
            const bool finished = stop || IsMate(bestScore) || (hit >= 0 && iterDepth > stopDepth && NowMs() - startTime > hit);
            ++iterDepth;
            if (finished) break;
        }
        if (helped) {
            searchPool.Stop(*this);
            TakeDeeperResult(done, flags);
        }
    }
    if (replist) replist->RemoveLast();
    pos.UndoMove(ponderMove);
}
