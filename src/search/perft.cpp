// Perft: counts the leaves of the legal move tree through the same generator, make/unmake and check test
// that the search uses.
#include <chrono>
#include <cstdio>

#include "search/searchtree.h"

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SearchTree::Perft(Position& pos, int depth) {
    position = &pos;
    perftNodes = 0;
    perftCut = false;
    std::printf("Startintg perft...\n");
    const int64_t start = NowMs();
    perft(depth);
    const int64_t end = NowMs();
    // A count stopped from outside says so, with the leaves counted until then.
    std::printf(perftCut ? "...stopped: nodes=%llu time=%4.2f sec\n" : "...nodes=%llu time=%4.2f sec\n",
                static_cast<unsigned long long>(perftNodes), static_cast<double>(end - start) / 1000.0);
}

namespace {

// Own pieces standing alone between their king and an enemy slider on the slider's line.
Bitboard PinnedPieces(const Position& pos) {
    const int s = pos.side;
    const int k = pos.KingSquare(s);
    const Bitboard* opp = pos.pieces(s ^ 1);
    const Bitboard own = pos.pieces(s)[0];
    const Bitboard occ = pos.Occupied();
    Bitboard sliders = ((opp[ROOK] | opp[QUEEN]) & rooklines[k]) | ((opp[BISHOP] | opp[QUEEN]) & bishoplines[k]);
    Bitboard pinned = 0;
    while (sliders) {
        const int sq = LowestSquare(sliders);
        sliders &= sliders - 1;
        const Bitboard between = betweenmask[k][sq] & occ;
        if (between && !(between & (between - 1)) && (between & own)) pinned |= between;
    }
    return pinned;
}

// Number of legal moves, found without making the moves when the side to move is not in check:
// a king move is legal when its destination is not attacked, any other move unless a pinned piece
// leaves its line. En-passant captures and every move out of check are made and tested.
uint64_t CountLegalMoves(Position& pos) {
    Move list[MAX_MOVES];
    const int check = pos.InCheck(pos.side);
    const int n = pos.AllMoves(list, check);
    uint64_t count = 0;
    MoveStruct record;
    const int s = pos.side;
    const int k = pos.KingSquare(s);
    const Bitboard pinned = check ? 0 : PinnedPieces(pos);
    for (int i = 0; i < n; ++i) {
        const Move m = list[i];
        const int low = MoveLow(m);
        const int to = MoveTo(m);
        if (!check && !IsEnPassant(low)) {
            if (IsKingMove(low)) {
                count += !pos.IsAttackedBy(to, s ^ 1);
                continue;
            }
            if (IsCastling(low)) {
                const int dest = (s == WHITE ? 4 : 60) + (IsKingsideCastling(low) ? 2 : -2);
                count += !pos.IsAttackedBy(dest, s ^ 1);
                continue;
            }
            const int from = pos.squares(s)[SlotOf(low)];
            if (!(pinned & squaremask[from])) {
                ++count;
                continue;
            }
            count += (betweenmask[k][to] & squaremask[from]) || (betweenmask[k][from] & squaremask[to]);
            continue;
        }
        record.move = m;
        pos.MakeMove(record);
        count += !pos.InCheck(pos.side ^ 1);
        pos.UndoMove(record);
    }
    return count;
}

}  // namespace

void SearchTree::perft(int depth) {
    if (depth == 1) {
        perftNodes += CountLegalMoves(*position);
        return;
    }
    if (depth <= 0) {
        ++perftNodes;
        return;
    }
    Position& pos = *position;
    Move list[MAX_MOVES];
    const int n = pos.AllMoves(list, pos.InCheck(pos.side));
    MoveStruct record;
    for (int i = 0; i < n; ++i) {
        // A count on the search thread can be stopped; the check is rare enough to cost nothing.
        if (depth >= 3 && stop.load(std::memory_order_relaxed)) {
            perftCut = true;
            return;
        }
        record.move = list[i];
        pos.MakeMove(record);
        if (!pos.InCheck(pos.side ^ 1)) {
            perft(depth - 1);
        }
        pos.UndoMove(record);
    }
}

int SearchTree::PerftThread(SearchTree* tree) {
    tree->Perft(*tree->position, tree->perftDepth);
    return 0;
}
