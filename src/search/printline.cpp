// Printing a principal line: each move as coordinate text, made on the board to get the next one's text,
// then the word that says why the line ends; the board is restored afterwards. And the score as shown.
#include "board/position.h"
#include "search/hashtable.h"
#include "search/searchtree.h"
#include "search/settings.h"

void Position::PrintLine(FILE* stream, MoveStruct* line) {
    char text[8];
    int made = 0;
    Move end = NOMOVE;
    for (int i = 0; i < MAX_PLY; ++i) {
        const Move m = line[i].move;
        if (IsNoMove(m)) {
            end = m;
            break;
        }
        // A line is made of legal moves; anything else ends the printout instead of corrupting the board.
        if (!IsPseudoLegal(m)) break;
        MoveToStringLong(m, text);
        std::fprintf(stream, "%s ", text);
        MakeMove(line[i]);
        ++made;
    }
    SearchSettings::PrintNoMove(stream, end);
    std::fputs("\n", stream);
    while (made > 0) UndoMove(line[--made]);
}

int ProtocolScore(int score) {
    // Mate in N moves is 100000 + N, mated in N moves -100000 - N; N from the distance the score holds.
    if (score > MATE_BOUND) return 100000 + (MATE_SCORE - score + 1) / 2;
    if (score < -MATE_BOUND) return -100000 - (MATE_SCORE + score + 1) / 2;
    return score;
}

void SearchTree::PrintTableLine(Move first, int score) {
    // first, then the table's move of each position after it, while the moves are legal and no position
    // of the line comes again.
    Position& pos = *position;
    MoveStruct made[MAX_PLY];
    uint64_t seen[MAX_PLY];
    seen[0] = pos.code;
    int n = 0;
    for (Move m = first; n < MAX_PLY - 2 && !IsNoMove(m);) {
        made[n].move = m;
        if (pos.MakeIfLegal(made[n]) < 0) break;
        rootLine[n].move = m;
        ++n;
        bool again = false;
        for (int i = 0; i < n; ++i) again = again || seen[i] == pos.code;
        seen[n] = pos.code;
        if (again) break;
        HashEntry found;
        const bool hit = hashTable && hashTable->GetPosition(static_cast<uint32_t>(pos.code),
                                                             static_cast<uint32_t>(pos.code >> 32), gamePly, found);
        m = hit ? EntryMove(&found) : NOMOVE;
    }
    Move moves[MAX_MOVES];
    Move end = Terminator(LINE_HASH);
    if (pos.LegalMoves(moves) == 0) end = Terminator(pos.InCheck(pos.side) ? LINE_MATE : LINE_STALE);
    rootLine[n].move = end;
    // Nothing to show when first is not a move of this position.
    const bool shown = n > 0;
    while (n > 0) pos.UndoMove(made[--n]);
    if (shown) PrintThinkingLine(0, score);
}
