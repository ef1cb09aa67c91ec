// Printing a principal line: each move as coordinate text, made on the board to get the next one's text,
// then the word that says why the line ends; the board is restored afterwards. And the score as shown.
#include "board/position.h"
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
