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

// The move code, 16 bits, made for one position (the slots are those of its side to move):
//
//   15        8 7        0
//   +----------+----------+
//   |   dest   |   low    |
//   +----------+----------+
//
//   low 0..15           an ordinary move of the piece in that slot (0, the king)
//   low 0x10|t<<5|slot  a promotion of the pawn in slot 8..15 to piece type t (bits 5..7)
//   low 0x20|slot       an en-passant capture by the pawn in that slot
//   low 64, 128         castling king-side, queen-side; dest is 0
//   low 255             no move (NOMOVE); it also ends move lists and principal lines, where dest
//                       holds the LineEnd reason (the line's terminator)
// The low-byte tests below expect a move; a code whose low byte is 255 is tested with IsNoMove first.
constexpr Move NOMOVE = 255;
constexpr Move CASTLE_KINGSIDE = 64;
constexpr Move CASTLE_QUEENSIDE = 128;
constexpr int MOVE_PROMOTION = 0x10;
constexpr int MOVE_EN_PASSANT = 0x20;

inline constexpr int MoveTo(Move m) { return m >> 8; }
inline constexpr int MoveLow(Move m) { return m & 0xFF; }
inline constexpr bool IsNoMove(Move m) { return (m & 0xFF) == NOMOVE; }
inline constexpr int SlotOf(int low) { return low & 15; }
inline constexpr bool IsPlainMove(int low) { return low < 16; }
inline constexpr bool IsKingMove(int low) { return low == 0; }
inline constexpr bool IsPromotion(int low) { return (low & MOVE_PROMOTION) != 0; }
inline constexpr int PromotedType(int low) { return (low >> 5) & 7; }
inline constexpr bool IsEnPassant(int low) { return (low & 0x30) == MOVE_EN_PASSANT; }
// En passant with nothing set above bit 5: the strict form checked on codes from outside.
inline constexpr bool IsStrictEnPassant(int low) { return (low & 0xF0) == MOVE_EN_PASSANT; }
inline constexpr bool IsCastling(int low) { return low == CASTLE_KINGSIDE || low == CASTLE_QUEENSIDE; }
inline constexpr bool IsKingsideCastling(int low) { return low == CASTLE_KINGSIDE; }
inline constexpr bool IsQueensideCastling(int low) { return low == CASTLE_QUEENSIDE; }
// The same tests on a whole move code, so that callers need not take the low byte apart themselves.
inline constexpr int SlotOf(Move m) { return SlotOf(MoveLow(m)); }
inline constexpr bool IsPlainMove(Move m) { return IsPlainMove(MoveLow(m)); }
inline constexpr bool IsKingMove(Move m) { return IsKingMove(MoveLow(m)); }
inline constexpr bool IsPromotion(Move m) { return IsPromotion(MoveLow(m)); }
inline constexpr int PromotedType(Move m) { return PromotedType(MoveLow(m)); }
inline constexpr bool IsEnPassant(Move m) { return IsEnPassant(MoveLow(m)); }
inline constexpr bool IsCastling(Move m) { return IsCastling(MoveLow(m)); }
inline constexpr bool IsKingsideCastling(Move m) { return IsKingsideCastling(MoveLow(m)); }
inline constexpr bool IsQueensideCastling(Move m) { return IsQueensideCastling(MoveLow(m)); }
inline constexpr Move MoveCode(int to, int low) { return static_cast<Move>((to << 8) | low); }
inline constexpr int PromotionLow(int slot, int type) { return MOVE_PROMOTION + slot + (type << 5); }
inline constexpr int EnPassantLow(int slot) { return MOVE_EN_PASSANT + slot; }

// Fixed slots of a side's piece list; pawns and extra pieces fill slots 8 to 15.
constexpr int SLOT_KING = 0;
constexpr int SLOT_BISHOP = 1;       // and 2
constexpr int SLOT_KNIGHT = 3;       // and 4
constexpr int SLOT_QUEEN_ROOK = 5;
constexpr int SLOT_KING_ROOK = 6;
constexpr int SLOT_QUEEN = 7;
constexpr int SLOT_PAWN = 8;         // the first of the pawn slots
constexpr int SLOTS = 16;

// Castling rights (Position::castle).
constexpr int WHITE_KINGSIDE = 1;
constexpr int WHITE_QUEENSIDE = 2;
constexpr int BLACK_KINGSIDE = 4;
constexpr int BLACK_QUEENSIDE = 8;
inline constexpr int KingsideRight(int colour) { return WHITE_KINGSIDE << (2 * colour); }
inline constexpr int QueensideRight(int colour) { return WHITE_QUEENSIDE << (2 * colour); }

// Check codes (Position::InCheck): what gives check, and along which rays.
constexpr int CHECK_NONE = 0;
constexpr int CHECK_PAWN_OR_KING = 1;
constexpr int CHECK_KNIGHT = 2;
constexpr int CHECK_ROOK_WEST_SOUTH = 3;
constexpr int CHECK_ROOK_EAST_NORTH = 4;
constexpr int CHECK_BISHOP_SOUTH = 5;
constexpr int CHECK_BISHOP_NORTH = 6;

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

inline constexpr Move Terminator(int lineEnd) { return MoveCode(lineEnd, NOMOVE); }
inline constexpr int LineEndOf(Move terminator) { return terminator >> 8; }
inline constexpr int FileOf(int sq) { return sq & 7; }
inline constexpr int RankOf(int sq) { return sq >> 3; }
