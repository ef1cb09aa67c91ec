// Perft: counts the leaves of the legal move tree through the generator, make/unmake and the pinned-piece
// legality test that the search uses; the last ply counts the legal moves from their target sets.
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

// Squares a slider on sq reaches along a ray towards lower squares (nearest blocker = highest bit) or higher.
inline Bitboard ReachLow(const Bitboard* ray, int sq, Bitboard occ) {
    const Bitboard blockers = ray[sq] & occ;
    return blockers ? ray[sq] & ~ray[HighestSquare(blockers)] : ray[sq];
}
inline Bitboard ReachHigh(const Bitboard* ray, int sq, Bitboard occ) {
    const Bitboard blockers = ray[sq] & occ;
    return blockers ? ray[sq] & ~ray[LowestSquare(blockers)] : ray[sq];
}
inline Bitboard RookReach(int sq, Bitboard occ) {
    return ReachLow(raywest, sq, occ) | ReachLow(raysouth, sq, occ) | ReachHigh(rayeast, sq, occ) |
           ReachHigh(raynorth, sq, occ);
}
inline Bitboard BishopReach(int sq, Bitboard occ) {
    return ReachLow(raysouthwest, sq, occ) | ReachLow(raysoutheast, sq, occ) | ReachHigh(raynortheast, sq, occ) |
           ReachHigh(raynorthwest, sq, occ);
}
// Moves of a pinned piece from `from` to the targets that keep its king covered.
inline int CoveredCount(int k, int from, Bitboard targets) {
    int n = 0;
    for (; targets; targets &= targets - 1) n += Position::StaysCovered(k, from, LowestSquare(targets), ~0ULL);
    return n;
}

// Number of legal moves when the side to move is not in check, counted from the target sets of the
// generator's rules without writing the moves: a king move is legal when its destination is not attacked,
// any other move unless a pinned piece leaves its line. En-passant captures are made and tested.
uint64_t CountLegalMovesNotInCheck(Position& pos) {
    const int s = pos.side;
    const int k = pos.KingSquare(s);
    const Bitboard* own = pos.pieces(s);
    const Bitboard enemy = pos.pieces(s ^ 1)[0];
    const Bitboard occ = own[0] | enemy;
    const Bitboard free = ~own[0];
    const Bitboard pinned = pos.Pinned(s);
    uint64_t count = 0;
    auto add = [&](int from, Bitboard targets) {
        count += (pinned & squaremask[from]) ? CoveredCount(k, from, targets) : PopCount(targets);
    };
    for (Bitboard b = own[KNIGHT] & ~pinned; b; b &= b - 1) count += PopCount(knightattacks[LowestSquare(b)] & free);
    for (Bitboard b = own[BISHOP] | own[QUEEN]; b; b &= b - 1) {
        const int from = LowestSquare(b);
        add(from, BishopReach(from, occ) & free);
    }
    for (Bitboard b = own[ROOK] | own[QUEEN]; b; b &= b - 1) {
        const int from = LowestSquare(b);
        add(from, RookReach(from, occ) & free);
    }
    const int up = s == WHITE ? 8 : -8;
    const int lastRank = s == WHITE ? 7 : 0;
    for (Bitboard b = own[PAWN]; b; b &= b - 1) {
        const int from = LowestSquare(b);
        Bitboard targets = (s == WHITE ? wpawnattacks[from] : bpawnattacks[from]) & enemy;
        if (!(occ & squaremask[from + up])) {
            targets |= squaremask[from + up];
            if (RankOf(from) == (s == WHITE ? 1 : 6) && !(occ & squaremask[from + 2 * up]))
                targets |= squaremask[from + 2 * up];
        }
        const int n = (pinned & squaremask[from]) ? CoveredCount(k, from, targets) : PopCount(targets);
        count += RankOf(from + up) == lastRank ? 4 * n : n;
    }
    for (Bitboard b = kingattacks[k] & free; b; b &= b - 1) count += !pos.IsAttackedBy(LowestSquare(b), s ^ 1);
    // Castling on the generator's conditions, when the king's destination is safe too.
    if (pos.castle & (KingsideRight(s) | QueensideRight(s))) {
        const int e = s == WHITE ? 4 : 60;
        if ((pos.castle & KingsideRight(s)) && !(occ & (s == WHITE ? wkingsidepath : bkingsidepath)) &&
            !pos.IsAttackedBy(e, s ^ 1) && !pos.IsAttackedBy(e + 1, s ^ 1))
            count += !pos.IsAttackedBy(e + 2, s ^ 1);
        if ((pos.castle & QueensideRight(s)) && !(occ & (s == WHITE ? wqueensidepath : bqueensidepath)) &&
            !pos.IsAttackedBy(e, s ^ 1) && !pos.IsAttackedBy(e - 1, s ^ 1))
            count += !pos.IsAttackedBy(e - 2, s ^ 1);
    }
    // En passant: two pawns leave one rank, so the king is tested after making it.
    if (pos.ep) {
        const Bitboard pawns = own[PAWN];
        MoveStruct record;
        for (const int from : {pos.ep - 1, pos.ep + 1}) {
            if (FileOf(from) != FileOf(pos.ep) + (from < pos.ep ? -1 : 1) || !(pawns & squaremask[from])) continue;
            record.move = MoveCode(pos.ep + up, EnPassantLow(pos.board[from]));
            pos.MakeMove(record);
            count += !pos.InCheck(s);
            pos.UndoMove(record);
        }
    }
    return count;
}

// Number of legal moves. In check every generated evasion is made and tested.
uint64_t CountLegalMoves(Position& pos) {
    const int check = pos.InCheck(pos.side);
    if (check == CHECK_NONE) return CountLegalMovesNotInCheck(pos);
    Move list[MAX_MOVES];
    const int n = pos.AllMoves(list, check);
    uint64_t count = 0;
    MoveStruct record;
    for (int i = 0; i < n; ++i) {
        record.move = list[i];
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
    const int check = pos.InCheck(pos.side);
    const int n = pos.AllMoves(list, check);
    MoveStruct record;
    Pins pins;
    for (int i = 0; i < n; ++i) {
        // A count on the search thread can be stopped; the check is rare enough to cost nothing.
        if (depth >= 3 && stop.load(std::memory_order_relaxed)) {
            perftCut = true;
            return;
        }
        const int legality = LegalityBefore(list[i], check, pins);
        if (legality == 0) continue;
        record.move = list[i];
        pos.MakeMove(record);
        if (legality > 0 || !pos.InCheck(pos.side ^ 1)) perft(depth - 1);
        pos.UndoMove(record);
    }
}

int SearchTree::PerftThread(SearchTree* tree) {
    tree->Perft(*tree->position, tree->perftDepth);
    return 0;
}
