// The fixed board tables: square masks, hash keys, attack sets, rays and pawn masks, built once at start-up.
#pragma once
#include <array>

#include "board/types.h"

namespace bitboard_detail {
constexpr uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
struct KeyTables {
    std::array<uint64_t, 1024> piece{};
    std::array<uint32_t, 64> pawn{};
    std::array<uint64_t, 4> castle{};
};
constexpr KeyTables MakeKeys() {
    KeyTables t;
    uint64_t state = 0x4B656C76616E6531ULL;
    for (int i = 0; i < 1024; ++i) t.piece[i] = SplitMix(state);
    for (int sq = 0; sq < 64; ++sq) {
        uint32_t v = static_cast<uint32_t>(SplitMix(state) >> 32);
        t.pawn[sq] = (sq < 8 || sq >= 56) ? 0 : v;
    }
    for (int i = 0; i < 4; ++i) t.castle[i] = SplitMix(state);
    return t;
}
inline constexpr KeyTables kKeys = MakeKeys();
constexpr std::array<Bitboard, 64> MakeMasks(bool reversed) {
    std::array<Bitboard, 64> m{};
    for (int sq = 0; sq < 64; ++sq) m[sq] = 1ULL << (reversed ? 63 - sq : sq);
    return m;
}
}  // namespace bitboard_detail

// Constant data, fixed at build time.
inline constexpr std::array<Bitboard, 64> squaremask = bitboard_detail::MakeMasks(false);
inline constexpr std::array<Bitboard, 64> squaremaskrev = bitboard_detail::MakeMasks(true);
// Position keys, index sq * 16 + colour * 8 + type; entry sq * 16 is the en-passant key of sq.
inline constexpr std::array<uint64_t, 1024> zobrist = bitboard_detail::kKeys.piece;
// Pawn keys by square; ranks 1 and 8 hold 0.
inline constexpr std::array<uint32_t, 64> pawnzobrist = bitboard_detail::kKeys.pawn;
// Castling keys: white king side, white queen side, black king side, black queen side.
inline constexpr std::array<uint64_t, 4> castlezobrist = bitboard_detail::kKeys.castle;
// Material units by type: none, king, pawn, bishop, knight, rook, queen, none.
inline constexpr int piecevalue[8] = {0, 10, 1, 3, 3, 5, 10, 0};

extern Bitboard bpawnattacks[64];
extern Bitboard wpawnattacks[64];
extern Bitboard kingattacks[64];
extern Bitboard knightattacks[64];
extern Bitboard raywest[64];
extern Bitboard rayeast[64];
extern Bitboard raysouth[64];
extern Bitboard raynorth[64];
extern Bitboard raysouthwest[64];
extern Bitboard raysoutheast[64];
extern Bitboard raynorthwest[64];
extern Bitboard raynortheast[64];
extern Bitboard rooklines[64];
extern Bitboard bishoplines[64];
extern Bitboard wpassedmask[64];
extern Bitboard wpawnsquare[64];
extern Bitboard bpawnsquare[64];
extern Bitboard betweenmask[64][64];  // squares strictly between two squares on a common line, else 0

extern Bitboard lightsquares;
extern Bitboard darksquares;
extern Bitboard wkingsidepath;
extern Bitboard wqueensidepath;
extern Bitboard bkingsidepath;
extern Bitboard bqueensidepath;

// Fills every table above that is not constant data. Safe to call more than once.
void InitBitBoards();

// Mirrors a bitboard into its reversed copy (square sq moves to bit 63 - sq).
inline Bitboard ReverseBits(Bitboard b) {
    b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
    b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
    b = ((b >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((b & 0x0F0F0F0F0F0F0F0FULL) << 4);
    return __builtin_bswap64(b);
}

// Nearest-piece test on a ray towards lower square numbers: true when the piece nearest the origin
// belongs to A (the piece with the highest square number among A and B on the ray).
inline bool NearestIsA(Bitboard a, Bitboard b, Bitboard ray) { return (a & ray) > (b & ray); }

// Number of squares in a set: one instruction where the processor has one (the Release build uses the
// building machine's instruction set), a short bit-count routine from the compiler's library otherwise.
inline int PopCount(Bitboard b) { return __builtin_popcountll(b); }
inline int HighestSquare(Bitboard b) { return 63 - __builtin_clzll(b); }
inline int LowestSquare(Bitboard b) { return __builtin_ctzll(b); }
