// The xboard words that ask the engine for a view or tell it of its surroundings: hint, bk, draw, nps and
// egtpath.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"
#include "tablebase/egtbprobe.h"

namespace {

// A draw offer is taken when the engine's own last search put it at least this far behind (centipawns):
// a pawn and a half is beyond what the evaluation's errors explain, so the game is more likely lost than won.
constexpr int kAcceptDrawScore = -150;

}  // namespace

void InOut::Hint(char*) {
    if (!game || positionRefused) return;
    // While pondering, the hint is the reply the engine expects and ponders on.
    if (game->pondering) {
        std::printf("Hint: %s\n", game->ponderText);
        return;
    }
    // A running analysis shows its own lines.
    if (game->SearchRunning()) return;
    game->StopST();
    ApplyPendingSettings();
    const Move m = game->SuggestMove();
    if (IsNoMove(m)) return;
    char text[8] = {};
    game->position.MoveToStringLong(m, text);
    std::printf("Hint: %s\n", text);
}

void InOut::BookList(char*) {
    if (!game) return;
    // The listing reads the game's position, which a background search holds: it pauses for the listing.
    const bool wasPondering = game->pondering && game->SearchRunning();
    const bool wasAnalysing = !wasPondering && game->SearchRunning() && mode == MODE_ANALYZE;
    game->StopST();
    ApplyPendingSettings();
    // The reply is a text for the GUI's dialog: every line starts with a blank, an empty line ends it.
    if (book.inBook)
        book.PrintMoves(game->position);
    else
        std::printf(" No book moves\n");
    std::printf("\n");
    if (wasPondering && ponder) game->Ponder(maxDepth);
    if (wasAnalysing) Reanalyze();
}

void InOut::DrawOffer(char*) {
    // Only in play, and only on the strength of the engine's own search in this game, one or two plies old.
    if (!game || mode != MODE_NORMAL || engineSide == NO_SIDE || lastScorePly < 0) return;
    if (game->ply < lastScorePly || game->ply > lastScorePly + 2) return;
    if (lastScore <= kAcceptDrawScore) std::printf("offer draw\n");
}

void InOut::NodeRate(char* line) {
    const char* p = line + 3;
    int rate;
    if (!TextScan::Int(p, rate, -1, 1000000000)) return;
    nodeRate = rate > 0 ? rate : 0;
}

void InOut::EgtPath(char* line) {
    const char* p = line + 7;
    char type[64];
    // Only Gaviota tables are read; the GUI sends the other kinds to engines that ask for them.
    if (!TextScan::Word(p, type, sizeof type) || std::strcmp(type, "gaviota") != 0) return;
    p = TextScan::SkipBlanks(p);
    // The path runs to the line's end and may hold blanks.
    size_t n = std::strcspn(p, "\n");
    while (n > 0 && TextScan::IsBlank(p[n - 1])) --n;
    if (n >= sizeof egtbPath) return;
    char path[sizeof egtbPath] = {};
    std::memcpy(path, p, n);
    // The GUI repeats the path before every game: the same tables are not read again.
    if (std::strcmp(path, egtbPath) == 0 && (egtbProbe != nullptr || path[0] == 0)) return;
    std::strcpy(egtbPath, path);
    tablebasesPending = true;
    if (!game || !game->SearchRunning()) ApplyPendingSettings();
}
