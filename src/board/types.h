// Basic types and constants shared by the whole engine: squares, colours, piece types, move codes, scores.
#pragma once
#include <cstdint>

using Bitboard = uint64_t;
using Move = uint16_t;

constexpr int WHITE = 0;
constexpr int BLACK = 1;

constexpr int KING = 1;
constexpr int PAWN = 2;
constexpr int BISHOP = 3;
constexpr int KNIGHT = 4;
constexpr int ROOK = 5;
constexpr int QUEEN = 6;
constexpr int EMPTY = 32;

// A low byte of 255 is no move; it also ends move lists and principal lines.
constexpr Move NOMOVE = 255;
constexpr Move CASTLE_KINGSIDE = 64;
constexpr Move CASTLE_QUEENSIDE = 128;

// Room in a move list. A position reached in play never has more than 218 pseudo-legal moves;
// set-up positions may have up to sixteen pieces a side, with nine queens, which stays below this.
constexpr int MAX_MOVES = 384;

constexpr int MATE_SCORE = 99999;
constexpr int MATE_BOUND = 49999;
constexpr int INFINITE_SCORE = 1000000;
constexpr int MAX_PLY = 64;

// Flags returned by Position::MakeMove.
constexpr int MF_CAPTURE = 1;
constexpr int MF_PAWN = 4;
constexpr int MF_CASTLE = 8;
constexpr int MF_RIGHTS = 16;
constexpr int MF_PROMOTION = 128;
constexpr int MF_IRREVERSIBLE = 13;

// Reasons a principal line ends (high byte of its terminator).
enum LineEnd { LINE_QUIESCENCE = 0, LINE_NULL = 1, LINE_HASH = 2, LINE_MATE = 3, LINE_STALE = 4,
               LINE_REP = 5, LINE_FIFTY = 6, LINE_EGTB = 9 };

inline constexpr Move Terminator(int lineEnd) { return static_cast<Move>((lineEnd << 8) | 255); }
inline constexpr int FileOf(int sq) { return sq & 7; }
inline constexpr int RankOf(int sq) { return sq >> 3; }
