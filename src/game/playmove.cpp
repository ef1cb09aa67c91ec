// Playing a move into the game record, with every rule that can end the game.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "game/game.h"
#include "search/settings.h"

int Game::PlayMove(const char* text) {
    if (ply >= MAX_GAME_PLY) return PLAY_RECORD_FULL;
    Move move;
    position.StringLongToMove(text, &move);
    return PlayMove(move);
}

int Game::PlayMove(Move move) {
    if (ply >= MAX_GAME_PLY) return PLAY_RECORD_FULL;
    MoveStruct& record = moves[ply];
    record.move = move;
    const int flags = position.MakeIfLegal(record);
    if (flags < 0) {
        position.Print(stdout);
        return PLAY_ILLEGAL;
    }
    book.PlayMove(move);
    fiftyBefore[ply] = fifty;
    listStep[ply] = REPLIST_KEPT;
    ++ply;
    // Every twenty half-moves the history table starts afresh; the killer moves stay.
    if (ply % 20 == 0) std::memset(searchtree.history, 0, sizeof(searchtree.history));

    if (IsStale()) {
        if (position.InCheck(position.side)) return position.side == BLACK ? PLAY_BLACK_MATED : PLAY_WHITE_MATED;
        return PLAY_STALEMATE;
    }
    if (flags & (MF_CAPTURE | MF_PAWN)) {
        fifty = 0;
    } else if (++fifty == 100) {
        return PLAY_FIFTY;
    }
    if (flags & MF_IRREVERSIBLE) {
        listStep[ply - 1] = REPLIST_RESET;
        replist.Reset(position.code);
    } else {
        listStep[ply - 1] = REPLIST_ADDED;
        if (replist.count >= REPLIST_GAME_ROOM) DropOldestPositions();
        replist.Add(position.code, 0);
        if (replist.Repetition(position.code) == 3) return PLAY_REPETITION;
    }
    if (settings.mode != MODE_NORMAL) return PLAY_ON;
    // The engine resigns only for itself, so only with its own side to move.
    if (position.side == settings.engineSide && TestResign()) return position.side == WHITE ? PLAY_WHITE_RESIGNS : PLAY_BLACK_RESIGNS;
    return PLAY_ON;
}

void Game::DropOldestPositions() {
    // Long past the fifty-move rule the older half of the positions gives way, so that the list keeps room
    // for a search path. The positions that still repeat have been reported already.
    const int drop = replist.count / 2;
    const int keep = replist.count - drop;
    std::memmove(replist.keys, replist.keys + drop, sizeof(replist.keys[0]) * keep);
    std::memmove(replist.flags, replist.flags + drop, sizeof(replist.flags[0]) * keep);
    replist.flags[0] = 1;
    replist.count = keep;
}
