// The protocol's old way to set up a position: "edit", then lines that place and remove pieces, ended by
// "."; the side to move stays, castling goes with a king and rook on their home squares.
#include <cstdio>
#include <cstring>

#include "board/bitboard.h"
#include "game/game.h"
#include "io/inout.h"

namespace {

int PieceIndex(char c) {
    const char* p = std::strchr("PNBRQK", c);
    return c && p ? static_cast<int>(p - "PNBRQK") : -1;
}

int SquareOf(const char* s) {
    if (s[0] < 'a' || s[0] > 'h' || s[1] < '1' || s[1] > '8') return -1;
    return (s[0] - 'a') + 8 * (s[1] - '1');
}

}  // namespace

void InOut::Edit(char*) {
    // The board starts as the current position, White's pieces first.
    const Position& pos = game->position;
    for (int sq = 0; sq < 64; ++sq) {
        char c = '.';
        if (pos.wpieces[0] & squaremask[sq]) c = Position::cpiece(pos.wtype[pos.board[sq]]);
        if (pos.bpieces[0] & squaremask[sq]) c = static_cast<char>(Position::cpiece(pos.btype[pos.board[sq]]) + 32);
        editBoard[sq] = c;
    }
    editColour = WHITE;
    editing = true;
}

bool InOut::EditLine(char* line) {
    const char c = line[0];
    const bool placement = (c == 'x' || PieceIndex(c) >= 0) && SquareOf(line + 1) >= 0 && line[3] == '\n';
    if (c == '#' && line[1] == '\n') {
        std::memset(editBoard, '.', sizeof editBoard);
    } else if (c == 'c' && line[1] == '\n') {
        editColour ^= 1;
    } else if (placement) {
        const int sq = SquareOf(line + 1);
        editBoard[sq] = c == 'x' ? '.' : static_cast<char>(editColour == WHITE ? c : c + 32);
    } else {
        // "." ends edit mode; any other line ends it too (a GUI that left out the "."), and is then
        // carried out as a command.
        editing = false;
        FinishEdit();
        return c == '.' && line[1] == '\n';
    }
    return true;
}

void InOut::FinishEdit() {
    char fen[128];
    int n = 0;
    for (int r = 7; r >= 0; --r) {
        int run = 0;
        for (int f = 0; f < 8; ++f) {
            const char c = editBoard[f + 8 * r];
            if (c == '.') {
                ++run;
                continue;
            }
            if (run) fen[n++] = static_cast<char>('0' + run);
            run = 0;
            fen[n++] = c;
        }
        if (run) fen[n++] = static_cast<char>('0' + run);
        if (r) fen[n++] = '/';
    }
    fen[n++] = ' ';
    fen[n++] = game->position.side == WHITE ? 'w' : 'b';
    fen[n++] = ' ';
    const int before = n;
    auto castle = [&](int king, int rook, char kingPiece, char right) {
        if (editBoard[king] == kingPiece && editBoard[rook] == (kingPiece == 'K' ? 'R' : 'r')) fen[n++] = right;
    };
    castle(4, 7, 'K', 'K');
    castle(4, 0, 'K', 'Q');
    castle(60, 63, 'k', 'k');
    castle(60, 56, 'k', 'q');
    if (n == before) fen[n++] = '-';
    std::strcpy(fen + n, " - 0 1\n");
    // As a set-up line: the same checks, reports and modes.
    char line[160] = "setboard ";
    std::strcat(line, fen);
    SetBoard(line);
}
