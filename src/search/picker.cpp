// The staged move picker: hash move, winning captures, killers, equal captures, killers of two plies
// earlier, quiet moves by history, losing captures; with the static exchange evaluation and the history.
#include <climits>
#include <cstdio>

#include "search/hashtable.h"
#include "search/searchtree.h"

namespace {

// Unit of each piece type in the packed attacker word of Position::Attacks.
constexpr int kAttackUnit[8] = {0, 0x1, 0x4000, 0x200, 0x200, 0x20, 0x2, 0};

// Highest-scored entry not yet handed out in [begin, end), the earliest winning a tie; -1 when none is left.
// The one that will come next (the same choice among the others) goes to *next, -1 when none.
inline int PickBest(const int* scores, int begin, int end, int* next) {
    int best = -1, second = -1;
    int bestScore = PICKER_TAKEN, secondScore = PICKER_TAKEN;
    for (int i = begin; i < end; ++i) {
        const int v = scores[i];
        if (v > bestScore) {
            second = best;
            secondScore = bestScore;
            bestScore = v;
            best = i;
        } else if (v > secondScore) {
            secondScore = v;
            second = i;
        }
    }
    *next = second;
    return best;
}

// Sorts the entries of [begin, end) by falling score, equal scores keeping their order (so the order is
// the one in which PickBest hands them out; entries already handed out go last).
inline void SortDescending(Move* moves, int* scores, int begin, int end) {
    for (int i = begin + 1; i < end; ++i) {
        const int v = scores[i];
        const Move m = moves[i];
        int j = i - 1;
        for (; j >= begin && scores[j] < v; --j) {
            scores[j + 1] = scores[j];
            moves[j + 1] = moves[j];
        }
        scores[j + 1] = v;
        moves[j + 1] = m;
    }
}

inline bool InRange(const Move* moves, int begin, int end, Move m) {
    for (int i = begin; i < end; ++i)
        if (moves[i] == m) return true;
    return false;
}

}  // namespace

// Plays out the captures on one square, cheapest attacker first, then backs the gains up.
// firstGain is what the first capture wins, onSquare the value of the piece now standing there,
// and ours must no longer contain that piece. A rook taking a pawn defended by a pawn: gain[0] =
// 1, gain[1] = 5 - 1 = 4, and the result is -4.
int SearchTree::SwapOff(int firstGain, int onSquare, int ours, int theirs) {
    int gain[72];
    gain[0] = firstGain;
    int k = 1;
    int words[2] = {theirs, ours};  // the opponent recaptures first
    int who = 0;
    for (;;) {
        int& w = words[who];
        if (w == 0) break;
        // Bit 0 is the king; the cheaper a piece, the higher its bits, so testing from the top
        // finds the least valuable attacker, and subtracting one unit removes it.
        if (w & ~1) {
            int value;
            if (w >= 0x4000) {
                value = 1;
                w -= 0x4000;
            } else if (w & 0x3E00) {
                value = 3;
                w -= 0x200;
            } else if (w & 0x1E0) {
                value = 5;
                w -= 0x20;
            } else {
                value = 10;
                w -= 0x2;
            }
            gain[k] = onSquare - gain[k - 1];
            onSquare = value;
            ++k;
            who ^= 1;
        } else {
            // Only the king is left: it takes only when nothing defends the square any more.
            if (words[who ^ 1] == 0) {
                gain[k] = onSquare - gain[k - 1];
                ++k;
            }
            break;
        }
    }
    while (--k > 0) gain[k - 1] = -(-gain[k - 1] > gain[k] ? -gain[k - 1] : gain[k]);
    return static_cast<int16_t>(gain[0]);
}

int SearchTree::CaptureValue(Move move) const {
    SquareWords words;
    return CaptureValue(move, words);
}

int SearchTree::CaptureValue(Move move, SquareWords& words) const {
    const Position& pos = *position;
    const int s = pos.side;
    const int low = MoveLow(move);
    const int to = MoveTo(move);
    int first, onSquare, reduce = 0;
    if (IsPromotion(low)) {
        if (PromotedType(low) != QUEEN) return -10;
        first = 9;
        if (pos.pieces(s ^ 1)[0] & squaremask[to]) first += piecevalue[pos.types(s ^ 1)[pos.board[to]]];
        onSquare = 10;
    } else if (IsEnPassant(low)) {
        first = 1;
        onSquare = 1;
    } else {
        const int type = pos.types(s)[SlotOf(low)];
        first = piecevalue[pos.types(s ^ 1)[pos.board[to]]];
        onSquare = piecevalue[type];
        reduce = kAttackUnit[type];
    }
    if (!(words.known & squaremask[to])) {
        words.known |= squaremask[to];
        words.theirs[to] = pos.Attacks(to, s ^ 1);
        words.ours[to] = words.theirs[to] ? pos.Attacks(to, s) : 0;
    }
    // Nothing recaptures: the first gain is the value (the exchange would stop at once).
    const int theirs = words.theirs[to];
    if (theirs == 0) return static_cast<int16_t>(first);
    return SwapOff(first, onSquare, words.ours[to] - reduce, theirs);
}

void SearchTree::GenerateCaptures(PlyMoves& pm) {
    const Position& pos = *position;
    int n = pos.CaptureMoves(scratch);
    if (pm.check) {
        const Bitboard mask = pos.EvasionMask(pm.check);
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            if (Position::MayEvade(scratch[i], mask)) scratch[kept++] = scratch[i];
        }
        n = kept;
    }
    pm.winBegin = pm.winEnd = 5;
    pm.equalBegin = pm.equalEnd = 5 + n;
    pm.loseBegin = pm.loseEnd = 5 + 2 * n;
    const Move hashMove = pm.moves[0];
    SquareWords words;
    for (int i = 0; i < n; ++i) {
        const Move m = scratch[i];
        if (m == hashMove) continue;
        const int v = CaptureValue(m, words);
        int& end = v > 0 ? pm.winEnd : v == 0 ? pm.equalEnd : pm.loseEnd;
        pm.moves[end] = m;
        pm.scores[end] = v;
        ++end;
    }
}

void SearchTree::GenerateQuiets(PlyMoves& pm) {
    const Position& pos = *position;
    const int s = pos.side;
    const int n = pos.NonCaptureMoves(scratch);
    const Bitboard mask = pm.check ? pos.EvasionMask(pm.check) : 0;
    const int* tp = pos.types(s);
    const int* sq = pos.squares(s);
    // The opponent's attacker words, each square computed once per node.
    int attackWord[64];
    Bitboard known = 0;
    auto opponentWord = [&](int square) {
        if (!(known & squaremask[square])) {
            known |= squaremask[square];
            attackWord[square] = pos.Attacks(square, s ^ 1);
        }
        return static_cast<unsigned>(attackWord[square]);
    };
    // The opponent's word on a square is above the unit of the mover's type. The bitboard tests settle most
    // squares: an enemy pawn outweighs every unit but a pawn's; without the kinds of pieces that can bring the
    // word above the unit, it stays below. The word is asked for only otherwise.
    const Bitboard* enemy = pos.pieces(s ^ 1);
    const Bitboard* pawnFrom = s == WHITE ? wpawnattacks : bpawnattacks;
    auto above = [&](int square, int type) {
        const bool pawn = (enemy[PAWN] & pawnFrom[square]) != 0;
        if (type == PAWN) return pawn && opponentWord(square) > 0x4000;
        if (pawn) return true;
        const Bitboard diagonals = bishoplines[square];
        if (type == KNIGHT || type == BISHOP) {
            if (!(enemy[KNIGHT] & knightattacks[square]) && !(enemy[BISHOP] & diagonals)) return false;
        } else {
            if (enemy[KNIGHT] & knightattacks[square]) return true;
            const Bitboard lines = rooklines[square];
            const Bitboard sliders = type == ROOK ? (enemy[BISHOP] & diagonals) | (enemy[ROOK] & lines)
                                                  : (enemy[BISHOP] & diagonals) | (enemy[ROOK] & lines) |
                                                        (enemy[QUEEN] & (diagonals | lines));
            if (!sliders) return false;
        }
        return opponentWord(square) > static_cast<unsigned>(kAttackUnit[type]);
    };
    int end = pm.loseEnd;
    pm.quietBegin = end;
    for (int i = 0; i < n; ++i) {
        const Move m = scratch[i];
        if (pm.check && !Position::MayEvade(m, mask)) continue;
        const int low = MoveLow(m);
        if (m == pm.moves[0] || m == pm.moves[1] || m == pm.moves[2] || m == pm.moves[3] || m == pm.moves[4])
            continue;
        const int type = tp[SlotOf(low)];
        const int from = sq[SlotOf(low)];
        const int to = MoveTo(m) & 63;
        // Summed in 64 bits: a history counter that has wrapped must not hide the move behind the taken marker.
        int64_t score = history[s][type][to];
        if (pos.IsMoveChecking(m)) score += 0x140000;
        const int threat = piecevalue[type] * 32768;
        if (above(from, type)) score += threat;
        if (above(to, type)) score -= threat;
        if (score <= PICKER_TAKEN) score = PICKER_TAKEN + 1;
        if (score > INT_MAX) score = INT_MAX;
        pm.moves[end] = m;
        pm.scores[end] = static_cast<int>(score);
        ++end;
    }
    pm.quietEnd = end;
    pm.quietPicks = 0;
    pm.quietSorted = -1;
}

// Killers were stored at other nodes, so they have to be checked against the present board.
bool SearchTree::KillerAdmissible(const PlyMoves& pm, Move killer) const {
    if (killer == pm.moves[0] || !position->IsPseudoLegal(killer)) return false;
    // A killer that captures here is searched in its capture group.
    const int to = MoveTo(killer);
    if (!(position->pieces(position->side ^ 1)[0] & squaremask[to & 63])) return true;
    // Captures already handed out are still found, because only their scores are overwritten, not
    // their moves.
    return !InRange(pm.moves, pm.winBegin, pm.winEnd, killer) && !InRange(pm.moves, pm.equalBegin, pm.equalEnd, killer) &&
           !InRange(pm.moves, pm.loseBegin, pm.loseEnd, killer);
}

int SearchTree::NextMove(Move& move, int ply) {
    PlyMoves& pm = plyMoves[ply];
    const int s = position->side;
    pm.nextMove = NOMOVE;
    switch (pm.stage) {
        case 0:
            pm.moves[0] = pm.moves[1] = pm.moves[2] = pm.moves[3] = pm.moves[4] = NOMOVE;
            pm.stage = 1;
            if (pm.entry) {
                const Move h = EntryMove(pm.entry);
                if (position->IsPseudoLegal(h)) {
                    pm.moves[0] = h;
                    move = h;
                    return 1;
                }
            }
            [[fallthrough]];
        case 1:
            GenerateCaptures(pm);
            pm.stage = 2;
            [[fallthrough]];
        case 2: {
            int next;
            const int i = PickBest(pm.scores, pm.winBegin, pm.winEnd, &next);
            if (i >= 0) {
                pm.scores[i] = PICKER_TAKEN;
                move = pm.moves[i];
                pm.nextMove = next >= 0 ? pm.moves[next] : NOMOVE;
                return 2;
            }
            pm.stage = 3;
        }
            [[fallthrough]];
        case 3: {
            const Move k = killer1[s][ply];
            pm.moves[1] = k;
            pm.stage = 4;
            if (KillerAdmissible(pm, k)) {
                move = k;
                return 3;
            }
        }
            [[fallthrough]];
        case 4: {
            const Move k = killer2[s][ply];
            pm.moves[2] = k;
            pm.stage = 5;
            if (KillerAdmissible(pm, k)) {
                move = k;
                return 4;
            }
        }
            [[fallthrough]];
        case 5:
            for (int i = pm.equalBegin; i < pm.equalEnd; ++i)
                if (pm.scores[i] != PICKER_TAKEN) {
                    pm.scores[i] = PICKER_TAKEN;
                    move = pm.moves[i];
                    return 5;
                }
            pm.stage = 6;
            [[fallthrough]];
        case 6:
            pm.stage = 7;
            if (ply >= 2) {
                const Move k = killer1[s][ply - 2];
                pm.moves[3] = k;
                if (k != pm.moves[1] && k != pm.moves[2] && KillerAdmissible(pm, k)) {
                    move = k;
                    return 6;
                }
            }
            [[fallthrough]];
        case 7:
            pm.stage = 8;
            if (ply >= 2) {
                const Move k = killer2[s][ply - 2];
                pm.moves[4] = k;
                if (k != pm.moves[1] && k != pm.moves[2] && KillerAdmissible(pm, k)) {
                    move = k;
                    return 7;
                }
            }
            [[fallthrough]];
        case 8:
            GenerateQuiets(pm);
            pm.stage = 9;
            [[fallthrough]];
        case 9: {
            // The first quiet moves are picked by a scan (a cut-off often comes early); a node that goes
            // on sorts the rest once, in the order the scans would pick them.
            if (pm.quietSorted < 0 && ++pm.quietPicks > QUIET_SCANS) {
                SortDescending(pm.moves, pm.scores, pm.quietBegin, pm.quietEnd);
                pm.quietSorted = pm.quietBegin;
            }
            if (pm.quietSorted >= 0) {
                const int i = pm.quietSorted;
                if (i < pm.quietEnd && pm.scores[i] != PICKER_TAKEN) {
                    pm.scores[i] = PICKER_TAKEN;
                    move = pm.moves[i];
                    pm.quietSorted = i + 1;
                    if (i + 1 < pm.quietEnd && pm.scores[i + 1] != PICKER_TAKEN) pm.nextMove = pm.moves[i + 1];
                    return 9;
                }
            } else {
                int next;
                const int i = PickBest(pm.scores, pm.quietBegin, pm.quietEnd, &next);
                if (i >= 0) {
                    pm.scores[i] = PICKER_TAKEN;
                    move = pm.moves[i];
                    pm.nextMove = next >= 0 ? pm.moves[next] : NOMOVE;
                    return 9;
                }
            }
            pm.stage = 10;
        }
            [[fallthrough]];
        case 10: {
            int next;
            const int i = PickBest(pm.scores, pm.loseBegin, pm.loseEnd, &next);
            if (i >= 0) {
                pm.scores[i] = PICKER_TAKEN;
                move = pm.moves[i];
                pm.nextMove = next >= 0 ? pm.moves[next] : NOMOVE;
                return 10;
            }
            pm.stage = 11;
        }
            [[fallthrough]];
        default:
            return 0;
    }
}

// Call with the move not made on the board: side and piece type are read from the current
// position.
void SearchTree::PushHistoryAndKiller(Move move, int depth, int ply) {
    if (IsNoMove(move)) return;
    const int s = position->side;
    const int type = position->types(s)[SlotOf(move)];
    int& h = history[s][type][MoveTo(move) & 63];
    // Adds a quarter of depth squared, rounded down: 9 at depth 6, 0 at depth 1. The unsigned sum
    // makes overflow wrap instead of being undefined.
    h = static_cast<int>(static_cast<unsigned>(h) + (static_cast<unsigned>(depth * depth) >> 2));
    // Storing the first killer again would copy it into the second slot and lose the other one.
    // With A and B held, C gives C and A.
    if (move != killer1[s][ply]) {
        killer2[s][ply] = killer1[s][ply];
        killer1[s][ply] = move;
    }
}

// Reuses the picker state of ply 0 and overwrites it, so it must not run while a search is picking
// moves there.
void SearchTree::PrintOrdinatedMoves() {
    PlyMoves& pm = plyMoves[0];
    pm.check = position->InCheck(position->side);
    pm.entry = hashTable ? hashTable->GetPosition(static_cast<uint32_t>(position->code),
                                                  static_cast<uint32_t>(position->code >> 32), gamePly)
                         : nullptr;
    pm.stage = 0;
    Move m;
    char text[8];
    while (NextMove(m, 0) != 0) {
        position->MoveToStringLong(m, text);
        // Prints the stage the picker will resume at, not the group returned: the hash move shows
        // 1 and the first killer 4.
        std::printf("%s (%d)\n", text, pm.stage);
    }
}
