// A game with its tables for tests: the transposition and pawn tables are created once, and the settings
// the game reads are put back to their defaults before every test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/bitboard.h"
#include "eval/pawnhashtable.h"
#include "game/game.h"
#include "io/inout.h"
#include "search/hashtable.h"

class GameFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitBitBoards();
        testing::internal::CaptureStdout();
        if (!hashTable) hashTable = new HashTable(4);
        if (!pawnHashTable) pawnHashTable = new PawnHashTable(1);
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override {
        game = std::make_unique<Game>();
        inout.SetGame(game.get());
        inout.mode = 0;
        inout.engineSide = BLACK;
        inout.post = 0;
        inout.ponder = 0;
        inout.levelMoves = 0;
        inout.levelIncrement = 0;
        inout.moveTime = 0;
        inout.moveOverhead = 0;
        inout.guiCharge = 0;
        inout.opponentClock = -1;
        inout.timeLeft = 60000;
        inout.maxDepth = 64;
        inout.minOut = 4;
    }
    void TearDown() override {
        game->StopST();
        inout.SetGame(nullptr);
        inout.post = 1;
        inout.mode = 0;
    }
    // Plays coordinate moves in order; returns the result of the last one.
    int Play(std::initializer_list<const char*> moves) {
        int r = 0;
        for (const char* m : moves) r = game->PlayMove(m);
        return r;
    }
    std::unique_ptr<Game> game;
};
