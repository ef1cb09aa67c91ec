// The UCI "position" and "ucinewgame" commands: the start position or a FEN and the moves played from it.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "io/inout.h"
#include "io/textscan.h"
#include "io/uci.h"

namespace {

bool Is(const char* word, const char* name) { return strcasecmp(word, name) == 0; }

}  // namespace

void Uci::NewGame() {
    game.NewGame(nullptr);
    positionValid = true;
    fromFen = false;
    forceReplay = false;
    moveCount = 0;
}

Move Uci::LegalMove(const char* text) {
    char wanted[MOVE_TEXT];
    const size_t length = std::strlen(text);
    if (length < 4 || length >= sizeof wanted) return NOMOVE;
    for (size_t i = 0; i <= length; ++i) wanted[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return game.position.LegalMoveFromText(wanted);
}

bool Uci::PlayMoves(int first, int from) {
    const int n = tokenCount - first;
    for (int j = from; j < n; ++j) {
        const char* text = tokens[first + j];
        const Move m = LegalMove(text);
        if (m == NOMOVE || game.PlayMove(m) == PLAY_RECORD_FULL) {
            InfoString("illegal move %s in the position command: no position set", text);
            return false;
        }
        std::snprintf(moveTexts[j], sizeof moveTexts[j], "%s", text);
    }
    moveCount = n;
    return true;
}

void Uci::SetPositionCommand(int first) {
    // Until this command has been carried out in full there is no position to search.
    const bool wasValid = positionValid;
    positionValid = false;
    const int keptMoves = moveCount;
    moveCount = 0;
    int i = first;
    char fen[sizeof startFen] = {};
    bool isFen = false;
    int fifty = 0;
    if (lineCut) {
        InfoString("position command too long: no position set");
        return;
    }
    if (i < tokenCount && Is(tokens[i], "startpos")) {
        ++i;
    } else if (i < tokenCount && Is(tokens[i], "fen")) {
        isFen = true;
        int used = 0, field = 0;
        for (++i; i < tokenCount && !Is(tokens[i], "moves"); ++i, ++field) {
            const int n = std::snprintf(fen + used, sizeof fen - static_cast<size_t>(used), "%s%s", used ? " " : "", tokens[i]);
            if (n < 0 || used + n >= static_cast<int>(sizeof fen) - 1) {
                InfoString("FEN too long: no position set");
                return;
            }
            used += n;
            // The fifth field is the number of half-moves since the last capture or pawn move.
            if (field == 4) {
                const char* p = tokens[i];
                long long v;
                if (TextScan::Number(p, v) && *p == 0) fifty = v < 0 ? 0 : v > 100 ? 100 : static_cast<int>(v);
            }
        }
        if (used == 0) {
            InfoString("position fen without a FEN: no position set");
            return;
        }
    } else {
        InfoString("position needs startpos or fen: no position set");
        return;
    }
    int movesFrom = tokenCount;
    if (i < tokenCount) {
        if (!Is(tokens[i], "moves")) {
            InfoString("position: unexpected %s: no position set", tokens[i]);
            return;
        }
        movesFrom = i + 1;
    }
    const int n = tokenCount - movesFrom;
    if (n >= Game::MAX_GAME_PLY - 1) {
        InfoString("position with %d moves: the game record holds fewer; no position set", n);
        return;
    }

    const bool sameStart = wasValid && !forceReplay && isFen == fromFen && (!isFen || std::strcmp(fen, startFen) == 0);
    int common = 0;
    if (sameStart)
        while (common < n && common < keptMoves && std::strcmp(tokens[movesFrom + common], moveTexts[common]) == 0) ++common;
    // A game that goes on from the last position: only the new moves are played, as they would be in a game.
    if (sameStart && common == keptMoves && game.ply == keptMoves) {
        moveCount = keptMoves;
        if (!PlayMoves(movesFrom, common)) return;
        positionValid = true;
        return;
    }
    SearchTree& tree = game.searchtree;
    static int history[2][7][64];
    std::memcpy(history, tree.history, sizeof history);
    if (game.SetUp(isFen ? fen : nullptr, fifty) != 0) {
        InfoString("illegal FEN %s: no position set", fen);
        return;
    }
    if (!sameStart) tree.ResetKillersAndHistory();
    if (!PlayMoves(movesFrom, 0)) return;
    // Playing the game again must not clear the history table where a game going on would not: it starts
    // afresh every twenty half-moves, so only when such a point lies among the moves that are new.
    if (sameStart) {
        bool restart = false;
        for (int p = common + 1; p <= n; ++p)
            if (p % 20 == 0) restart = true;
        if (!restart) std::memcpy(tree.history, history, sizeof history);
    }
    std::snprintf(startFen, sizeof startFen, "%s", fen);
    fromFen = isFen;
    forceReplay = false;
    positionValid = true;
}
