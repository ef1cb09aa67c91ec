// Test helpers shared by the test programs: FEN writing, colour mirroring, SAN replay of real games.
#pragma once
#include <string>
#include <vector>

#include "board/position.h"

namespace testutil {

// The position as FEN (placement, side, castling, en-passant target square).
std::string ToFen(const Position& pos);

// The same position with ranks flipped, colours and side to move exchanged.
std::string MirrorFen(const Position& pos);

// Every legal move of the position, in generation order.
std::vector<Move> LegalMoves(Position& pos);

// Finds the legal move that SAN text names; NOMOVE when there is none.
Move SanToMove(Position& pos, const std::string& san);

// The move lists of the games of a PGN file (SAN tokens, comments and results left out).
std::vector<std::vector<std::string>> ReadPgnGames(const std::string& path);

// The real games shipped with the project data.
std::vector<std::vector<std::string>> RealGames();

// The positions before every move of every game of the PGN file, and after the last one, as reached by
// playing the moves (so the piece slots carry the games' history). Each move is read with
// Position::StringStandardToMove and must leave the mover's king safe; failures end the game and are counted.
std::vector<Position> GamePositions(const std::string& pgnPath, int* failedMoves = nullptr);

// Plays every game of RealGames() from the initial position, calling visit(pos) before each move and at the end.
template <typename Visit>
int ForEachGamePosition(Visit visit) {
    int visited = 0;
    for (const auto& game : RealGames()) {
        Position pos;
        for (const auto& san : game) {
            visit(pos);
            ++visited;
            Move m = SanToMove(pos, san);
            if (m == NOMOVE) break;
            MoveStruct r;
            r.move = m;
            pos.MakeMove(r);
        }
        visit(pos);
        ++visited;
    }
    return visited;
}

// The file form of an empty book: the root node alone (count 0, eight free slots).
std::string EmptyBookRoot();

}  // namespace testutil
