// Shared set-up of the tablebase tests: the Gaviota 3-man files of the gaviotatb package, a wrapper over
// them for the whole test program, and the library's own answer for a position, converted by hand.
#pragma once
#include <gtb-probe.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "tablebase/egtbprobe.h"

namespace tbtest {

// Where the gaviotatb package puts its files (scripts/setup.sh installs it), one folder per compression scheme.
inline std::string PackageDir(int scheme) { return "/usr/share/gaviotatb/gtb" + std::to_string(scheme); }

inline bool PackageInstalled() {
    struct stat st;
    return stat((PackageDir(4) + "/kqk.gtb.cp4").c_str(), &st) == 0;
}

// FEN of the two kings and one more man (FEN letter piece) on the given squares (a1 = 0).
inline std::string ThreeMenFen(int wk, int bk, int sq, char piece, int side) {
    std::string board(64, ' '), fen;
    board[wk] = 'K';
    board[bk] = 'k';
    board[sq] = piece;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            const char c = board[8 * r + f];
            if (c == ' ') {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (r) fen += '/';
    }
    return fen + (side == WHITE ? " w - -" : " b - -");
}

// A deterministic stream of legal 3-man positions, the third man one of the FEN letters (pawns on ranks
// 2 to 7); calls visit(fen, position) until it returns false.
template <typename Visit>
void ForRandomThreeMen(const char* letters, uint32_t seed, Visit visit) {
    const int kinds = static_cast<int>(std::char_traits<char>::length(letters));
    for (;;) {
        seed = seed * 1664525u + 1013904223u;
        const int wk = seed >> 26, bk = (seed >> 20) & 63, sq = 8 + ((seed >> 14) & 63) % 48;
        const char piece = letters[(seed >> 8) % kinds];
        if (wk == bk || wk == sq || bk == sq) continue;
        const std::string fen = ThreeMenFen(wk, bk, sq, piece, (seed & 128) ? BLACK : WHITE);
        Position pos;
        if (pos.SetPosition(fen.c_str()) != 0) continue;
        if (!visit(fen, pos)) return;
    }
}

// Creates a wrapper, keeping its start-up lines.
inline EGTBProbe* MakeProbe(const std::string& dir, unsigned long megabytes, std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    EGTBProbe* probe = new EGTBProbe(dir.c_str(), megabytes);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return probe;
}

// The library asked directly for the position as it stands: true and the score when it has a value.
// Mate in n moves is 99999 - (2n - 1), mated in n moves -(99999 - 2n); distances past the byte scale
// (mate in more than 126, mated in more than 125) and forbidden positions give no value.
inline bool LibraryScore(const Position& pos, int& score) {
    unsigned ws[17], bs[17];
    unsigned char wp[17], bp[17];
    static const unsigned char kType[7] = {tb_NOPIECE, tb_KING, tb_PAWN, tb_BISHOP, tb_KNIGHT, tb_ROOK, tb_QUEEN};
    for (int c = 0; c < 2; ++c) {
        unsigned* sq = c ? bs : ws;
        unsigned char* pc = c ? bp : wp;
        int n = 0;
        for (int k = 0; k < 16; ++k) {
            const int t = pos.types(c)[k];
            if (t >= 1 && t <= 6) {
                sq[n] = static_cast<unsigned>(pos.squares(c)[k]);
                pc[n++] = kType[t];
            }
        }
        sq[n] = tb_NOSQUARE;
        pc[n] = tb_NOPIECE;
    }
    unsigned info = 0, plies = 0;
    if (!tb_probe_hard(static_cast<unsigned>(pos.side), tb_NOSQUARE, tb_NOCASTLE, ws, bs, wp, bp, &info, &plies))
        return false;
    if (info == tb_DRAW) {
        score = 0;
        return true;
    }
    if (info != tb_WMATE && info != tb_BMATE) return false;
    const bool wins = (info == tb_WMATE) == (pos.side == WHITE);
    const int n = wins ? (static_cast<int>(plies) + 1) / 2 : static_cast<int>(plies) / 2;
    if (n > (wins ? 126 : 125)) return false;
    score = wins ? 99999 - (2 * n - 1) : -(99999 - 2 * n);
    return true;
}

// One wrapper over the cp4 files, kept from test to test (tests that need a wrapper of their own delete it).
class TablebaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitBitBoards(); }
    void SetUp() override {
        if (PackageInstalled() && egtbProbe == nullptr) egtbProbe = MakeProbe(PackageDir(4), 8);
        ASSERT_TRUE(PackageInstalled()) << "the Gaviota tables of package gaviotatb are missing under "
                                        << PackageDir(4) << ": run scripts/setup.sh";
        ASSERT_NE(egtbProbe, nullptr);
        ASSERT_EQ(egtbProbe->menCount, 3);
    }
};

}  // namespace tbtest
