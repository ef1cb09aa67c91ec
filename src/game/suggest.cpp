// A quick suggestion for the side to move: the shallow search that also predicts the reply to ponder on.
#include "game/game.h"
#include "search/settings.h"

Move Game::SuggestMove() {
    if (FirstLegalMove() == NOMOVE) return NOMOVE;
    // Iterations of depth 1 and 2, without thinking output.
    const int post = settings.post;
    settings.post = 0;
    searchtree.InitSearch(&position, &replist, fifty, ply, 0, 0, 3, scores[ply]);
    searchtree.bestMove = NOMOVE;
    searchtree.SearchMain();
    searchtree.stop = 0;
    settings.post = post;
    const Move m = searchtree.bestMove;
    return IsLegalMove(m) ? m : FirstLegalMove();
}
