// Weights and square masks of the static evaluation, all fixed at build time. Square tables are
// written as board diagrams (rank 8 first) and turned into square order (a1 = 0) per colour.
#pragma once
#include <array>
#include <initializer_list>

#include "board/types.h"

namespace evaltables {

using Table = std::array<int, 64>;
using Masks = std::array<Bitboard, 64>;

// A diagram lists rank 8 first, so square sq (a1 = 0) sits at entry sq ^ 56 of it.
constexpr Table FromDiagram(const Table& d) {
    Table t{};
    for (int sq = 0; sq < 64; ++sq) t[sq] = d[sq ^ 56];
    return t;
}
// Black's view of a left-right symmetric White table: a Black piece on sq reads the entry of 63 - sq.
constexpr Table Rotated(const Table& w) {
    Table t{};
    for (int sq = 0; sq < 64; ++sq) t[sq] = w[63 - sq];
    return t;
}
// Black's view of a White table that is not left-right symmetric: the same square with its rank flipped.
constexpr Table RankFlipped(const Table& w) {
    Table t{};
    for (int sq = 0; sq < 64; ++sq) t[sq] = w[sq ^ 56];
    return t;
}

// ---- Pawn structure -------------------------------------------------------------------------------

// [open][2 * isolated + doubled][phase of the pawn owner's opponent]
inline constexpr int PAWN_STRUCTURE[2][4][4] = {
    {{0, 0, 0, 0}, {-15, -12, -9, -4}, {-15, -12, -9, -4}, {-30, -25, -20, -15}},
    {{0, 0, 0, 0}, {-21, -15, -10, -4}, {-36, -33, -27, -18}, {-48, -36, -33, -24}},
};
inline constexpr int BACKWARD_PAWN[4] = {-12, -9, -7, -6};
inline constexpr int PASSED_SCALE[4] = {6, 4, 3, 2};
inline constexpr int PAWN_DUO[8] = {0, 0, 1, 2, 4, 8, 32, 0};
inline constexpr int PAWN_BLOCKED[8] = {0, -18, -9, 0, 0, 0, 0, 0};

inline constexpr Table PASSED_BONUS_DIAGRAM = {
    0,  0,  0,  0,  0,  0,  0,  0,   //
    48, 48, 42, 33, 33, 42, 48, 48,  //
    33, 33, 24, 16, 16, 24, 33, 33,  //
    24, 18, 12, 9,  9,  12, 18, 24,  //
    9,  9,  6,  3,  3,  6,  9,  9,   //
    6,  6,  3,  3,  3,  3,  6,  6,   //
    3,  3,  1,  1,  1,  1,  3,  3,   //
    0,  0,  0,  0,  0,  0,  0,  0,
};
inline constexpr Table PAWN_CENTRE_DIAGRAM = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 3, 9, 9, 1, 0, 0,  //
    0, 0, 3, 6, 6, 1, 0, 0,  //
    0, 0, 2, 2, 2, 0, 0, 0,  //
    0, 0, 0, 1, 1, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,
};
inline constexpr Table PASSED_BONUS_WHITE = FromDiagram(PASSED_BONUS_DIAGRAM);
inline constexpr Table PAWN_CENTRE_WHITE = FromDiagram(PAWN_CENTRE_DIAGRAM);
inline constexpr Table PASSED_BONUS[2] = {PASSED_BONUS_WHITE, Rotated(PASSED_BONUS_WHITE)};
inline constexpr Table PAWN_CENTRE[2] = {PAWN_CENTRE_WHITE, RankFlipped(PAWN_CENTRE_WHITE)};

// ---- King safety ----------------------------------------------------------------------------------

inline constexpr Table KING_END_DIAGRAM = {
    -24, -12, -12, -12, -12, -12, -12, -24,  //
    -12, 6,   6,   9,   9,   6,   6,   -12,  //
    -12, 6,   15,  15,  15,  15,  6,   -12,  //
    -12, 6,   15,  21,  21,  15,  6,   -12,  //
    -12, 6,   15,  21,  21,  15,  6,   -12,  //
    -12, 6,   15,  15,  15,  15,  6,   -12,  //
    -12, 6,   6,   9,   9,   6,   6,   -12,  //
    -24, -12, -12, -12, -12, -12, -12, -24,
};
inline constexpr Table KING_END = FromDiagram(KING_END_DIAGRAM);

// Indexed by the three-bit pattern b0 + 2 b1 + 4 b2 of own pawns on three adjacent squares of one row.
inline constexpr int SHELTER_1[8] = {0, 8, 16, 24, 8, 16, 24, 32};
inline constexpr int SHELTER_2[8] = {0, 6, 12, 18, 6, 12, 18, 24};
inline constexpr int SHELTER_3[8] = {0, 2, 4, 6, 2, 4, 6, 8};
// Indexed by o0 + 2 o1 + 4 o2, one bit per file without an enemy pawn in front of the king.
inline constexpr int KING_OPEN_FILES[8] = {0, -3, -9, -15, -3, -15, -15, -24};
inline constexpr int KING_ZONE_ATTACKS[6] = {0, 0, -3, -12, -36, -96};
inline constexpr int KING_SCALE[4] = {0, 1, 2, 3};

// ---- Piece terms ----------------------------------------------------------------------------------

inline constexpr Table PST_KNIGHT_DIAGRAM = {
    0, 3,  7,  15, 15, 7,  3,  0,  //
    3, 7,  18, 18, 18, 18, 7,  3,  //
    7, 10, 18, 18, 18, 18, 10, 7,  //
    3, 7,  18, 18, 18, 18, 7,  3,  //
    3, 7,  12, 18, 18, 12, 7,  3,  //
    0, 7,  12, 12, 12, 12, 7,  0,  //
    0, 3,  6,  9,  9,  6,  3,  0,  //
    0, -9, 3,  3,  3,  3,  -9, 0,
};
inline constexpr Table PST_BISHOP_DIAGRAM = {
    2, 0, 0,  0,  0,  0,  0, 2,  //
    0, 5, 5,  2,  2,  5,  5, 0,  //
    0, 2, 12, 6,  6,  12, 2, 0,  //
    0, 7, 9,  12, 12, 9,  7, 0,  //
    0, 5, 5,  10, 10, 5,  5, 0,  //
    0, 5, 7,  5,  5,  7,  5, 0,  //
    0, 7, 7,  2,  2,  7,  7, 0,  //
    2, 0, -6, 0,  0,  -6, 0, 2,
};
inline constexpr Table PST_ROOK_DIAGRAM = {
    4,  12, 12, 15, 15, 12, 12, 4,   //
    15, 21, 21, 21, 21, 21, 21, 15,  //
    3,  7,  9,  9,  9,  9,  7,  3,   //
    1,  6,  7,  9,  9,  7,  6,  1,   //
    1,  4,  6,  7,  7,  6,  4,  1,   //
    0,  3,  4,  4,  4,  4,  3,  0,   //
    0,  1,  3,  3,  3,  3,  1,  0,   //
    0,  1,  3,  3,  3,  3,  1,  0,
};
inline constexpr Table PST_QUEEN_DIAGRAM = {
    1, 3,  3,  3,  3,  3,  3,  1,  //
    4, 12, 12, 12, 12, 12, 12, 4,  //
    3, 7,  9,  12, 12, 9,  7,  3,  //
    1, 6,  7,  9,  9,  7,  6,  1,  //
    1, 4,  6,  7,  7,  6,  4,  1,  //
    0, 3,  4,  4,  4,  4,  3,  0,  //
    0, 1,  3,  3,  3,  3,  1,  0,  //
    0, 0,  1,  1,  1,  1,  0,  0,
};
inline constexpr Table PST_KNIGHT_WHITE = FromDiagram(PST_KNIGHT_DIAGRAM);
inline constexpr Table PST_BISHOP_WHITE = FromDiagram(PST_BISHOP_DIAGRAM);
inline constexpr Table PST_ROOK_WHITE = FromDiagram(PST_ROOK_DIAGRAM);
inline constexpr Table PST_QUEEN_WHITE = FromDiagram(PST_QUEEN_DIAGRAM);
inline constexpr Table PST_KNIGHT[2] = {PST_KNIGHT_WHITE, Rotated(PST_KNIGHT_WHITE)};
inline constexpr Table PST_BISHOP[2] = {PST_BISHOP_WHITE, Rotated(PST_BISHOP_WHITE)};
inline constexpr Table PST_ROOK[2] = {PST_ROOK_WHITE, Rotated(PST_ROOK_WHITE)};
inline constexpr Table PST_QUEEN[2] = {PST_QUEEN_WHITE, Rotated(PST_QUEEN_WHITE)};

inline constexpr int KNIGHT_MOBILITY[5] = {-24, -12, 0, 4, 8};
inline constexpr int BISHOP_MOBILITY[8] = {-24, -6, 0, 2, 4, 6, 6, 6};
inline constexpr int ROOK_OPEN_FILE[4] = {18, 12, 9, 6};
inline constexpr int ROOK_HALF_OPEN_FILE[4] = {6, 4, 3, 2};

// ---- Whole-position terms -------------------------------------------------------------------------

inline constexpr int BISHOP_PAIR[5] = {99, 66, 48, 36, 0};
inline constexpr int FEW_PAWNS[9] = {0, -96, -48, -24, 0, 0, 0, 0, 0};

// ---- Square masks ---------------------------------------------------------------------------------
// Index [colour][square]. "Ahead" means towards rank 8 for White and towards rank 1 for Black.

constexpr Bitboard Bit(int f, int r) { return (f >= 0 && f < 8 && r >= 0 && r < 8) ? 1ULL << (f + 8 * r) : 0; }
constexpr Bitboard FileBits(int f) { return (f >= 0 && f < 8) ? 0x0101010101010101ULL << f : 0; }
constexpr Bitboard RankBits(int r) { return (r >= 0 && r < 8) ? 0xFFULL << (8 * r) : 0; }
// Ranks strictly ahead of rank r for colour c.
constexpr Bitboard RanksAhead(int c, int r) {
    Bitboard b = 0;
    for (int i = 0; i < 8; ++i)
        if (c == WHITE ? i > r : i < r) b |= RankBits(i);
    return b;
}
// Rank r and the ranks behind it for colour c.
constexpr Bitboard RanksBehindOrOn(int c, int r) { return ~RanksAhead(c, r); }

struct MaskSet {
    Masks ahead[2]{};          // same file, ranks ahead
    Masks passed[2]{};         // own and adjacent files, ranks ahead
    Masks outpost[2]{};        // adjacent files, ranks ahead
    Masks support[2]{};        // adjacent files, own rank and behind
    Masks backwardThreat[2]{}; // the two squares two ranks ahead on the adjacent files
    Masks knightForward[2]{};  // knight moves that go ahead
    Masks diagLeft[2]{};       // diagonal ahead towards file a (White s + 7, Black s - 9)
    Masks diagRight[2]{};      // diagonal ahead towards file h (White s + 9, Black s - 7)
    Masks kingZone[2]{};       // front, front-left/right, left and right of the king; empty on the last rank
    Masks adjacentFiles{};     // both neighbouring files, all ranks
    Masks beside{};            // the squares directly left and right
};

constexpr MaskSet MakeMasks() {
    MaskSet m;
    for (int sq = 0; sq < 64; ++sq) {
        const int f = sq & 7, r = sq >> 3;
        m.adjacentFiles[sq] = FileBits(f - 1) | FileBits(f + 1);
        m.beside[sq] = Bit(f - 1, r) | Bit(f + 1, r);
        for (int c = 0; c < 2; ++c) {
            const int fwd = c == WHITE ? 1 : -1;
            const Bitboard ahead = RanksAhead(c, r);
            m.ahead[c][sq] = FileBits(f) & ahead;
            m.outpost[c][sq] = m.adjacentFiles[sq] & ahead;
            m.passed[c][sq] = m.ahead[c][sq] | m.outpost[c][sq];
            m.support[c][sq] = m.adjacentFiles[sq] & RanksBehindOrOn(c, r);
            m.backwardThreat[c][sq] = Bit(f - 1, r + 2 * fwd) | Bit(f + 1, r + 2 * fwd);
            m.knightForward[c][sq] = Bit(f - 2, r + fwd) | Bit(f + 2, r + fwd) | Bit(f - 1, r + 2 * fwd) |
                                     Bit(f + 1, r + 2 * fwd);
            for (int i = 1; i < 8; ++i) {
                m.diagLeft[c][sq] |= Bit(f - i, r + i * fwd);
                m.diagRight[c][sq] |= Bit(f + i, r + i * fwd);
            }
            const int front = r + fwd;
            if (front >= 0 && front < 8)
                m.kingZone[c][sq] = Bit(f, front) | Bit(f - 1, front) | Bit(f + 1, front) | Bit(f - 1, r) | Bit(f + 1, r);
        }
    }
    return m;
}
inline constexpr MaskSet MASKS = MakeMasks();

constexpr Bitboard Squares(std::initializer_list<int> list) {
    Bitboard b = 0;
    for (int s : list) b |= 1ULL << s;
    return b;
}
// Squares of a castled king (and its rook must not stand there), per colour.
inline constexpr Bitboard KINGSIDE_CORNER[2] = {Squares({6, 7, 14, 15}), Squares({62, 63, 54, 55})};
inline constexpr Bitboard QUEENSIDE_CORNER[2] = {Squares({0, 1, 2, 8, 9}), Squares({56, 57, 58, 48, 49})};
// Fianchetto squares: g2 / b2 for White, g7 / b7 for Black.
inline constexpr int KINGSIDE_FIANCHETTO[2] = {14, 54};
inline constexpr int QUEENSIDE_FIANCHETTO[2] = {9, 49};

constexpr Bitboard MakeLight() {
    Bitboard b = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (((sq & 7) + (sq >> 3)) & 1) b |= 1ULL << sq;
    return b;
}
inline constexpr Bitboard LIGHT = MakeLight();
inline constexpr Bitboard DARK = ~LIGHT;

}  // namespace evaltables
