// The full-width node search below the root: repetition and fifty-move draws, extensions, the table probe,
// the drop into quiescence, the null move, internal iterative deepening and the principal-variation move loop.
#include "eval/evaluation.h"
#include "search/busymoves.h"
#include "search/hashtable.h"
#include "search/searchtree.h"
#include "tablebase/egtbprobe.h"

namespace {

inline uint32_t KeyLow(const Position& p) { return static_cast<uint32_t>(p.code); }
inline uint32_t KeyHigh(const Position& p) { return static_cast<uint32_t>(p.code >> 32); }

inline int Balance(const Position& p, int sign) {
    return sign * 100 * ((p.wmaterial + p.wpmaterial) - (p.bmaterial + p.bpmaterial));
}

}  // namespace

// Puts the move in front of the child's line. The entry that ends the loop is copied too, so the
// code telling why the line ended moves up with it.
void SearchTree::saveLine(Move* parentLine, Move move, const Move* line) {
    parentLine[0] = move;
    int i = 0;
    // A node at ply p writes at most 64 - p codes, so the copy always fits the parent's buffer.
    while (!IsNoMove(line[i]) && i < MAX_PLY - 2) {
        parentLine[i + 1] = line[i];
        ++i;
    }
    parentLine[i + 1] = line[i];
}

int SearchTree::search(int sign, int depth, int alpha, int beta, int flags, int fiftyCount, int ply,
                       Move* parentLine) {
    // 1. Stop test, only every other 4096 nodes.
    if (((nodes + qnodes) & 4096) && Stopping()) return 0;
    // 2. Count the node and clear its ply record.
    ++nodes;
    if (uint64_t{nodes} + qnodes >= nextCheckNodes) Progress();
    if (ply > selDepth) selDepth = ply;
    PlyInfo& rec = plies[ply];
    rec.flags = 0;
    rec.move = NOMOVE;
    rec.captured = 0;
    // The per-ply arrays end at MAX_PLY: a path that long (possible only with very deep iterations plus
    // extensions) is cut with the static evaluation.
    if (ply >= MAX_PLY - 1) {
        parentLine[0] = Terminator(LINE_QUIESCENCE);
        return evaluator.EvaluatePos(sign, position);
    }
    // 3. Repetition and the fifty-move rule.
    if (!(flags & SEARCH_REP) || replist == nullptr)
        return searchNode(sign, depth, alpha, beta, flags, fiftyCount, ply, parentLine, 0);
    const Position& pos = *position;
    const int previous = plies[ply - 1].flags & MF_IRREVERSIBLE;
    replist->Add(pos.code, static_cast<uint16_t>(previous));
    int repeat = 1;
    int result;
    if (previous == 0) {
        if (ply <= 3) {
            repeat = replist->Repetition(pos.code);
            if (repeat >= 3) repeat = -1;
        } else {
            repeat = replist->CheckDouble(pos.code);
            if (repeat >= 2) repeat = -1;
        }
    }
    if (repeat < 0) {
        parentLine[0] = Terminator(LINE_REP);
        result = 0;
    } else if (fiftyCount >= 100) {
        parentLine[0] = Terminator(LINE_FIFTY);
        result = 0;
    } else {
        result = searchNode(sign, depth, alpha, beta, flags, fiftyCount, ply, parentLine, repeat);
    }
    replist->RemoveLast();
    return result;
}

int SearchTree::searchNode(int sign, int depth, int alpha, int beta, int flags, int fiftyCount, int ply,
                           Move* parentLine, int repeat) {
    Position& pos = *position;
    const int side = pos.side;
    // 4. Tablebases: near the root or after a capture, when the pawns leave room for a table.
    if (egtbProbe && (ply <= 3 || (plies[ply - 1].flags & MF_CAPTURE)) &&
        pos.wpmaterial + pos.bpmaterial + 2 <= egtbProbe->menCount) {
        int score;
        if (egtbProbe->DoEGTBProbe(pos, score)) {
            ++tbHits;
            parentLine[0] = Terminator(LINE_EGTB);
            // The tables count the mate from this position, as the transposition table does.
            return ScoreFromTable(score, ply);
        }
    }
    // 5. Check code of the side to move.
    const int check = pos.InCheck(side);
    // 6. Extensions: the first rule that applies.
    int d = depth;
    bool extended = false;
    if (check && ply < 32) {
        d = depth + 1;
        extended = true;
    } else if (flags & SEARCH_EXT) {
        const PlyInfo& prev = plies[ply - 1];
        const int own = side == WHITE ? pos.wmaterial + pos.wpmaterial : pos.bmaterial + pos.bpmaterial;
        if ((prev.flags & MF_PAWN) && own <= 10 && ply < 32) {
            const int s = MoveTo(prev.move);
            bool passed;
            if (side == BLACK)
                passed = s >= 32 && s <= 55 && !(pos.bpieces[PAWN] & wpassedmask[s]);
            else
                passed = s >= 8 && s <= 31 && !(pos.wpiecesrev[PAWN] & wpassedmask[63 - s]);
            if (passed) {
                d = depth + 1;
                extended = true;
            }
        } else if (ply > 2 && (plies[ply - 2].flags & MF_CAPTURE) && prev.captured > 1 && ply < 32 &&
                   !(plies[ply - 3].flags & MF_CAPTURE) && prev.captured == plies[ply - 2].captured) {
            const int balance = Balance(pos, sign);
            if (alpha - 200 < balance && balance < alpha + 200) {
                d = depth + 1;
                extended = true;
            }
        }
    }
    // 7. Table probe.
    const uint32_t keyLow = KeyLow(pos), keyHigh = KeyHigh(pos);
    HashEntry found;
    HashEntry* e = hashTable ? hashTable->GetPosition(keyLow, keyHigh, gamePly, found) : nullptr;
    if (e && repeat < 2 && EntryDepth(&found) >= d) {
        const uint32_t type = EntryType(&found);
        const int score = ScoreFromTable(found.score, ply);
        if (type == HASH_EXACT) {
            parentLine[0] = Terminator(LINE_HASH);
            return score;
        }
        if ((type == HASH_LOWER && score >= beta) || (type == HASH_UPPER && score <= alpha)) return score;
    }
    // 8. Depth exhausted: quiescence (which counts its own node).
    if (d == 0) {
        --nodes;
        parentLine[0] = NOMOVE;
        quietPly = ply;
        return quiet(sign, alpha, beta, 0);
    }
    Move line[MAX_PLY];
    // 9. Null move.
    if (!check && d > 1 && !(plies[ply - 1].flags & PLY_NULL_MOVE) && repeat < 2 && (!e || EntryType(e) != HASH_UPPER) &&
        (side == WHITE ? pos.wmaterial + pos.wpmaterial : pos.bmaterial + pos.bpmaterial) > 9 &&
        beta < INFINITE_SCORE) {
        const int n = d > 5 ? d - 4 : d - 3;
        MoveStruct nullRecord;
        pos.MakeNullMove(nullRecord);
        if (hashTable) hashTable->Prefetch(pos.code);
        plies[ply].flags = PLY_NULL_MOVE;
        quietPly = ply + 1;
        const int v = n > 0 ? -search(-sign, n, -beta, -beta + 1, SEARCH_EXT, 0, ply + 1, line)
                            : -quiet(-sign, -beta, -beta + 1, 0);
        pos.ep = nullRecord.ep;
        pos.code = nullRecord.code;
        pos.side ^= 1;
        plies[ply].flags = 0;
        if (v >= beta) {
            if (!Stopping() && hashTable)
                hashTable->AddPosition(keyLow, keyHigh, d, ScoreToTable(v, ply), NOMOVE, HASH_LOWER, gamePly);
            parentLine[0] = Terminator(LINE_NULL);
            return v;
        }
        if (v < -MATE_BOUND && (flags & SEARCH_EXT) && !extended && ply < 32) ++d;
    }
    // 10. Internal iterative deepening when there is no hash move.
    if (d > 3 && (!e || IsNoMove(EntryMove(e)))) {
        search(sign, d - 2, alpha, beta, flags & ~(SEARCH_REP | SEARCH_PV), 0, ply, line);
        e = hashTable ? hashTable->GetPosition(keyLow, keyHigh, gamePly) : nullptr;
    }
    // 11. Move loop.
    PlyMoves& pm = plyMoves[ply];
    pm.stage = 0;
    pm.entry = e;
    pm.check = check;
    const int alpha0 = alpha;
    int tried = 0, illegal = 0;
    bool lineFound = false;
    Move bestMove = NOMOVE;
    int bestFlags = 0;
    PlyInfo& rec = plies[ply];
    MoveStruct record;
    Move m;
    Move prefetched = NOMOVE;
    Pins pins;
    // While threads share the work, a move another thread is searching waits for the end of the list (not
    // the node's first move); deferRead is -1 while the picker hands out the moves, then the next deferred one.
    const bool deferring = shareWork && d >= BusyMoves::MIN_DEPTH;
    const uint64_t nodeKey = pos.code;
    int deferCount = 0, deferRead = -1;
    for (;;) {
        if (deferRead < 0 && NextMove(m, ply)) {
            if (deferring && tried > illegal && deferCount < MAX_DEFERRED &&
                busyMoves.Busy(BusyMoves::Word(nodeKey, m))) {
                deferred[ply][deferCount++] = m;
                continue;
            }
        } else {
            if (deferRead < 0) deferRead = 0;
            if (deferRead == deferCount) break;
            m = deferred[ply][deferRead++];
        }
        ++tried;
        const int legality = LegalityBefore(m, check, pins);
        if (legality == 0) {
            ++illegal;
            continue;
        }
        record.move = m;
        // The child's slot starts loading before the move is made: the child probes it first thing. So does
        // the slot of the move that comes next, while this one is searched.
        if (hashTable) {
            if (m != prefetched) hashTable->Prefetch(pos.KeyAfter(m));
            prefetched = pm.nextMove;
            if (!IsNoMove(prefetched)) hashTable->Prefetch(pos.KeyAfter(prefetched));
        }
        // A child at depth 0 evaluates at once in quiescence.
        if (d == 1) evaluator.PrefetchPawns(pos.PawnKeyAfter(m));
        const int f = pos.MakeMove(record);
        rec.flags = f;
        if (legality < 0 && pos.InCheck(side) != CHECK_NONE) {
            ++illegal;
            pos.UndoMove(record);
            continue;
        }
        rec.move = m;
        rec.captured = (f & MF_CAPTURE) ? piecevalue[record.captype] : 0;
        const int childFifty = (f & (MF_CAPTURE | MF_PAWN)) ? 0 : fiftyCount + 1;
        int t;
        if (deferring) busyMoves.Mark(BusyMoves::Word(nodeKey, m));
        if (lineFound && beta - alpha >= 2) {
            t = -search(-sign, d - 1, -alpha - 1, -alpha, flags & ~SEARCH_PV, childFifty, ply + 1, line);
            if (alpha <= t && t < beta) t = -search(-sign, d - 1, -beta, -alpha, flags, childFifty, ply + 1, line);
        } else {
            t = -search(-sign, d - 1, -beta, -alpha, flags, childFifty, ply + 1, line);
        }
        if (deferring) busyMoves.Unmark(BusyMoves::Word(nodeKey, m));
        pos.UndoMove(record);
        if (t > alpha && !Stopping()) {
            alpha = t;
            if (t >= beta) {
                if (!(f & (MF_CAPTURE | MF_PROMOTION))) PushHistoryAndKiller(m, d, ply);
                if (hashTable) hashTable->AddPosition(keyLow, keyHigh, d, ScoreToTable(t, ply), m, HASH_LOWER, gamePly);
                return t;
            }
            bestMove = m;
            bestFlags = f;
            if (flags & SEARCH_PV) saveLine(parentLine, m, line);
            lineFound = true;
        }
    }
    // 12. After the loop.
    if (illegal == tried) {
        const int r = check ? ply - MATE_SCORE : 0;
        parentLine[0] = Terminator(check ? LINE_MATE : LINE_STALE);
        if (hashTable) hashTable->AddPosition(keyLow, keyHigh, 63, ScoreToTable(r, ply), NOMOVE, HASH_EXACT, gamePly);
        return r;
    }
    if (Stopping()) return alpha;
    if (alpha > alpha0) {
        if (!(bestFlags & (MF_CAPTURE | MF_PROMOTION))) PushHistoryAndKiller(bestMove, d, ply);
        if (hashTable)
            hashTable->AddPosition(keyLow, keyHigh, d, ScoreToTable(alpha, ply), bestMove, HASH_EXACT, gamePly);
    } else if (hashTable) {
        hashTable->AddPosition(keyLow, keyHigh, d, ScoreToTable(alpha, ply), e ? EntryMove(e) : NOMOVE, HASH_UPPER,
                               gamePly);
    }
    return alpha;
}
