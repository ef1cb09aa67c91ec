// Builds sequences of quiet moves for game-rule tests: no capture, no pawn move, no position repeated,
// no checkmate or stalemate, so that only the fifty-move counter advances.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"

inline bool QuietWalkHasLegalMove(Position& pos) {
    Move list[MAX_MOVES];
    return pos.LegalMoves(list) > 0;
}

// Up to count coordinate moves from fen (the last move may be chosen to be anything quiet).
inline std::vector<std::string> QuietWalk(const char* fen, int count) {
    InitBitBoards();
    Position pos;
    pos.SetPosition(fen);
    std::set<uint64_t> seen{pos.code};
    std::vector<std::string> moves;
    MoveStruct records[1100];
    while (static_cast<int>(moves.size()) < count) {
        Move list[MAX_MOVES];
        const int n = pos.AllMoves(list, pos.InCheck(pos.side));
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            MoveStruct& r = records[moves.size()];
            r.move = list[i];
            const int flags = pos.MakeIfKingSafe(r);
            if (flags < 0) continue;
            const bool ok = !(flags & (MF_CAPTURE | MF_PAWN | MF_CASTLE)) && !seen.count(pos.code) &&
                            QuietWalkHasLegalMove(pos);
            pos.UndoMove(r);
            if (!ok) continue;
            char text[8];
            pos.MoveToStringLong(list[i], text);
            pos.MakeMove(r);
            seen.insert(pos.code);
            moves.push_back(text);
            found = true;
        }
        if (!found) break;
    }
    return moves;
}
