// Helpers of the evaluation tests: FEN text of a position and of its colour mirror, and the
// positions of the real games and of random legal walks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/position.h"
#include "common/chess_util.h"
#include "eval/evaluation.h"

namespace evaltest {

// Four-field FEN (placement, side, castling, en-passant target) of the position; with mirror set, of the
// position with the ranks flipped, the colours and the side to move exchanged, rights and ep mirrored.
std::string Fen(const Position& pos, bool mirror = false);

// The positions of the games of a PGN file (shared with the evaluation benchmark).
using testutil::GamePositions;

// The positions of the project's real games.
const std::vector<Position>& RealGamePositions();

// Positions along random legal walks from the initial position (walks stop at mate or stalemate).
std::vector<std::string> RandomWalkPositions(int walks, int plies, uint32_t seed);

// Evaluation tests start from the board tables and run without a pawn hash table unless they install one.
class EvalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitBitBoards(); }
    void SetUp() override {
        saved_ = pawnHashTable;
        pawnHashTable = nullptr;
    }
    void TearDown() override { pawnHashTable = saved_; }

    // Sets pos from fen (which must be accepted) and returns the full evaluation with the given sign.
    static int Eval(Position& pos, const char* fen, int sign = 1) {
        EXPECT_EQ(pos.SetPosition(fen), 0) << fen;
        return evaluation.EvaluatePos(sign, &pos);
    }
    static int Eval(const char* fen, int sign = 1) {
        Position pos;
        return Eval(pos, fen, sign);
    }
    // Prepares the evaluation's phases for fen in pos, for the tests of single terms.
    static void Prepare(Position& pos, const char* fen) {
        ASSERT_EQ(pos.SetPosition(fen), 0) << fen;
        evaluation.SetPhases(&pos);
    }

private:
    PawnHashTable* saved_ = nullptr;
};

}  // namespace evaltest
