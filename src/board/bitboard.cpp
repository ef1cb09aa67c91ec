/*
 * Fills lookup tables indexed by square, numbered file + 8 * rank from 0, so that move generation
 * can read a mask instead of walking the board. InitBitBoards must run before these tables are
 * read, since until then they hold zeros. Inside it the order matters: steps and rays come from
 * two small walkers, and the line and between masks are then combined from the finished rays.
 * squaremask is a compile-time constant, so it is ready beforehand.
 */
#include "board/bitboard.h"

Bitboard bpawnattacks[64];
Bitboard wpawnattacks[64];
Bitboard kingattacks[64];
Bitboard knightattacks[64];
Bitboard raywest[64];
Bitboard rayeast[64];
Bitboard raysouth[64];
Bitboard raynorth[64];
Bitboard raysouthwest[64];
Bitboard raysoutheast[64];
Bitboard raynorthwest[64];
Bitboard raynortheast[64];
Bitboard rooklines[64];
Bitboard bishoplines[64];
Bitboard wpassedmask[64];
Bitboard wpawnsquare[64];
Bitboard bpawnsquare[64];
Bitboard betweenmask[64][64];

Bitboard lightsquares;
Bitboard darksquares;
Bitboard wkingsidepath;
Bitboard wqueensidepath;
Bitboard bkingsidepath;
Bitboard bqueensidepath;

namespace {

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The origin is left out and the edge square is kept: going west from square 2 gives squares 1 and
// 0.
Bitboard Ray(int sq, int df, int dr) {
    Bitboard b = 0;
    int f = FileOf(sq) + df, r = RankOf(sq) + dr;
    while (OnBoard(f, r)) {
        b |= squaremask[f + 8 * r];
        f += df;
        r += dr;
    }
    return b;
}

// File and rank are checked separately, so a step over the side edge is dropped instead of
// wrapping to another rank.
Bitboard Steps(int sq, const int (*steps)[2], int n) {
    Bitboard b = 0;
    for (int i = 0; i < n; ++i) {
        int f = FileOf(sq) + steps[i][0], r = RankOf(sq) + steps[i][1];
        if (OnBoard(f, r)) b |= squaremask[f + 8 * r];
    }
    return b;
}

int Distance(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

void InitBitBoards() {
    static const int bpawn[2][2] = {{-1, -1}, {1, -1}};
    static const int wpawn[2][2] = {{-1, 1}, {1, 1}};
    static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int king[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (int sq = 0; sq < 64; ++sq) bpawnattacks[sq] = Steps(sq, bpawn, 2);
    for (int sq = 0; sq < 64; ++sq) wpawnattacks[sq] = Steps(sq, wpawn, 2);
    for (int sq = 0; sq < 64; ++sq) knightattacks[sq] = Steps(sq, knight, 8);
    for (int sq = 0; sq < 64; ++sq) kingattacks[sq] = Steps(sq, king, 8);
    for (int sq = 0; sq < 64; ++sq) {
        raywest[sq] = Ray(sq, -1, 0);
        rayeast[sq] = Ray(sq, 1, 0);
        raysouth[sq] = Ray(sq, 0, -1);
        raynorth[sq] = Ray(sq, 0, 1);
        raysouthwest[sq] = Ray(sq, -1, -1);
        raysoutheast[sq] = Ray(sq, 1, -1);
        raynorthwest[sq] = Ray(sq, -1, 1);
        raynortheast[sq] = Ray(sq, 1, 1);
    }
    for (int sq = 0; sq < 64; ++sq) {
        rooklines[sq] = raywest[sq] | rayeast[sq] | raysouth[sq] | raynorth[sq];
        bishoplines[sq] = raysouthwest[sq] | raysoutheast[sq] | raynorthwest[sq] | raynortheast[sq];
    }
    // Files next to the pawn count too, but its own rank does not: square 28 gets files 3 to 5 on
    // ranks 4 to 7, counted from 0.
    for (int sq = 0; sq < 64; ++sq) {
        Bitboard m = 0;
        for (int t = 0; t < 64; ++t)
            if (RankOf(t) > RankOf(sq) && Distance(FileOf(t), FileOf(sq)) <= 1) m |= squaremask[t];
        wpassedmask[sq] = m;
    }
    // The square of the pawn: as many files to each side as the pawn has ranks left to run. On
    // square 32, rank 4, white has 3 left, giving files 0 to 3 on ranks 4 to 7.
    for (int sq = 0; sq < 64; ++sq) {
        Bitboard w = 0, b = 0;
        int f = FileOf(sq), r = RankOf(sq);
        for (int t = 0; t < 64; ++t) {
            if (RankOf(t) >= r && Distance(FileOf(t), f) <= 7 - r) w |= squaremask[t];
            if (RankOf(t) <= r && Distance(FileOf(t), f) <= r) b |= squaremask[t];
        }
        wpawnsquare[sq] = w;
        bpawnsquare[sq] = b;
    }
    lightsquares = darksquares = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if ((FileOf(sq) + RankOf(sq)) & 1)
            lightsquares |= squaremask[sq];
        else
            darksquares |= squaremask[sq];
    }
    wkingsidepath = squaremask[5] | squaremask[6];
    // Square 1 is included although the king never crosses it, because the rook does.
    wqueensidepath = squaremask[1] | squaremask[2] | squaremask[3];
    bkingsidepath = squaremask[61] | squaremask[62];
    bqueensidepath = squaremask[57] | squaremask[58] | squaremask[59];

    // Squares strictly between two squares of one rank, file or diagonal.
    const Bitboard* lowRays[4] = {raywest, raysouth, raysouthwest, raysoutheast};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) betweenmask[a][b] = 0;
    for (int a = 0; a < 64; ++a)
        for (const Bitboard* ray : lowRays)
            for (int b = 0; b < 64; ++b)
                if (ray[a] & squaremask[b]) {
                    // Here a is the higher square, so four downward rays reach every aligned pair
                    // and the mirrored store covers the other order. For a = 7 and b = 4, squares
                    // 0 to 6 minus 0 to 3 minus 4 leaves 5 and 6.
                    Bitboard between = ray[a] & ~ray[b] & ~squaremask[b];
                    betweenmask[a][b] = between;
                    betweenmask[b][a] = between;
                }
}
