// Quiescence: stand pat on the evaluation, then captures and queen promotions, best exchange value first.
#include "eval/evaluation.h"
#include "search/hashtable.h"
#include "search/searchtree.h"

// Works out the check code itself; the overload below takes it from a caller that already has it.
int SearchTree::CaptureMovesAlpha(Move* moves, int* scores, int bound, int balance) {
    return CaptureMovesAlpha(moves, scores, bound, balance, position->InCheck(position->side));
}

int SearchTree::CaptureMovesAlpha(Move* moves, int* scores, int bound, int balance, int check) {
    const int n = QuietCaptureList(moves, scores, bound, balance, check);
    SquareWords words;
    for (int i = 0; i < n; ++i) scores[i] = 100 * CaptureValue(moves[i], words);
    return n;
}

int SearchTree::QuietCaptureList(Move* moves, int* scores, int bound, int balance, int check) {
    const Position& pos = *position;
    const int s = pos.side;
    const int n = pos.CaptureMoves(scratch);
    const Bitboard mask = check ? pos.EvasionMask(check) : 0;
    const Bitboard enemy = pos.pieces(s ^ 1)[0];
    const int* enemyTypes = pos.types(s ^ 1);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = scratch[i];
        const int low = MoveLow(m);
        const int to = MoveTo(m);
        if (check && !Position::MayEvade(m, mask)) continue;
        int gain;
        if (IsPromotion(low)) {
            if (PromotedType(low) != QUEEN) continue;
            gain = 9;
            if (enemy & squaremask[to]) gain += piecevalue[enemyTypes[pos.board[to]]];
        } else if (IsEnPassant(low)) {
            gain = 1;
        } else {
            gain = piecevalue[enemyTypes[pos.board[to]]];
        }
        // Delta test: a capture that cannot bring the material near the bound is not worth searching.
        if (!(bound - 250 < balance + 100 * gain)) continue;
        moves[kept] = m;
        scores[kept] = 100 * gain;
        ++kept;
    }
    return kept;
}

int SearchTree::NextQuietCapture(const Move* moves, int* scores, bool* exact, int n, SquareWords& words) const {
    for (;;) {
        int pick = -1;
        int top = QUIET_TAKEN;
        for (int i = 0; i < n; ++i)
            if (scores[i] > top) {
                top = scores[i];
                pick = i;
            }
        // The earliest of the highest is the one to search once its score is exact: no other exact score is
        // higher, no bound is, and an equal one comes later.
        if (pick < 0 || exact[pick]) return pick;
        scores[pick] = 100 * CaptureValue(moves[pick], words);
        exact[pick] = true;
    }
}

int SearchTree::quiet(int sign, int alpha, int beta, int level) {
    if (((nodes + qnodes) & 4096) && Stopping()) return 0;
    ++qnodes;
    if (quietPly + level > selDepth) selDepth = quietPly + level;
    Position& pos = *position;
    int s;
    // The full evaluation finds the check code of the side to move on its way; the lazy one does not.
    int check = -1;
    if (!evaluator.TryLazyEval(sign, &pos, alpha, beta, s)) {
        s = evaluator.EvaluateAfterLazy(sign);
        check = evaluator.sideToMoveCheck;
    }
    Move best = NOMOVE;
    if (s < beta) {
        if (s < alpha) s = alpha;
        Move list[MAX_MOVES];
        int scores[MAX_MOVES];
        const int balance = sign * 100 * ((pos.wmaterial + pos.wpmaterial) - (pos.bmaterial + pos.bpmaterial));
        if (check < 0) check = pos.InCheck(pos.side);
        const int n = QuietCaptureList(list, scores, s, balance, check);
        bool exact[MAX_MOVES];
        for (int i = 0; i < n; ++i) exact[i] = false;
        SquareWords words;
        MoveStruct record;
        Pins pins;
        for (;;) {
            const int pick = NextQuietCapture(list, scores, exact, n, words);
            if (pick < 0) break;
            scores[pick] = QUIET_TAKEN;
            record.move = list[pick];
            const int legality = LegalityBefore(record.move, check, pins);
            if (legality == 0) continue;
            // The child evaluates first thing; its pawn slot differs only when a pawn moves or is taken.
            const uint32_t pawnKey = pos.PawnKeyAfter(record.move);
            if (pawnKey != pos.pawncode) evaluator.PrefetchPawns(pawnKey);
            pos.MakeMove(record);
            if (legality < 0 && pos.InCheck(pos.side ^ 1) != CHECK_NONE) {
                pos.UndoMove(record);
                continue;
            }
            const int v = -quiet(-sign, -beta, -s, level + 1);
            pos.UndoMove(record);
            if (v > s) {
                s = v;
                best = list[pick];
                if (v >= beta) break;
            }
        }
    }
    if (level == 0 && !Stopping() && hashTable) {
        const uint32_t keyLow = static_cast<uint32_t>(pos.code), keyHigh = static_cast<uint32_t>(pos.code >> 32);
        if (s >= beta)
            hashTable->AddPosition(keyLow, keyHigh, 0, s, best, HASH_LOWER, gamePly);
        else if (s > alpha)
            hashTable->AddPosition(keyLow, keyHigh, 0, s, best, HASH_EXACT, gamePly);
        else
            hashTable->AddPosition(keyLow, keyHigh, 0, s, NOMOVE, HASH_UPPER, gamePly);
    }
    return s;
}

int SearchTree::Quiescence() { return quiet(position->side == WHITE ? 1 : -1, -INFINITE_SCORE, INFINITE_SCORE, 0); }
