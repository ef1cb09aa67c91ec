// Fuzz target: arbitrary text as FEN. An accepted position must generate, make and undo every move
// without leaving its invariants, and every move text typed at it must be refused or played safely.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/position.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = (InitBitBoards(), true);
    (void)init;
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('|');
    std::string fen = text.substr(0, split);
    std::string moves = split == std::string::npos ? "" : text.substr(split + 1);
    Position pos;
    if (pos.SetPosition(fen.c_str()) != 0) return 0;
    const Position before = pos;
    Move list[MAX_MOVES];
    const int n = pos.AllMoves(list, pos.InCheck(pos.side));
    if (n > MAX_MOVES) std::abort();
    for (int i = 0; i < n; ++i) {
        if (!pos.IsPseudoLegal(list[i])) std::abort();
        MoveStruct r;
        r.move = list[i];
        pos.MakeMove(r);
        pos.InCheck(pos.side ^ 1);
        Move reply[MAX_MOVES];
        pos.AllMoves(reply, pos.InCheck(pos.side));
        pos.UndoMove(r);
        if (!pos.SameState(before)) std::abort();
    }
    // Move texts: four characters at a time, played when pseudo-legal and legal.
    for (size_t i = 0; i + 4 <= moves.size(); i += 5) {
        MoveStruct r;
        pos.StringLongToMove(moves.c_str() + i, &r.move);
        pos.MakeIfLegal(r);
    }
    return 0;
}
