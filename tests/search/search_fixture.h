// Shared set-up of the search tests: the bitboard tables, a 4 MB transposition table, a 1 MB pawn table,
// a fresh search object on a position with its repetition list, and quiet settings.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/replist.h"
#include "eval/pawnhashtable.h"
#include "io/inout.h"
#include "search/hashtable.h"
#include "search/searchtree.h"

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitBitBoards();
        if (hashTable == nullptr || hashTable->count != 262144) {
            testing::internal::CaptureStdout();
            delete hashTable;
            hashTable = new HashTable(4);
            if (pawnHashTable == nullptr) pawnHashTable = new PawnHashTable(1);
            testing::internal::GetCapturedStdout();
        }
    }

    void SetUp() override {
        hashTable->ResetHash();
        pawnHashTable->ResetPawnHash();
        tree = std::make_unique<SearchTree>();
        tree->ResetKillersAndHistory();
        inout.post = 0;
        inout.mode = 0;
        inout.minOut = 4;
    }

    void TearDown() override {
        inout.post = 0;
        inout.mode = 0;
        inout.minOut = 4;
    }

    // Sets the position and a repetition list holding just it.
    void Setup(const char* fen) {
        ASSERT_EQ(pos.SetPosition(fen), 0) << fen;
        replist.Reset(pos.code);
    }

    // Runs the iterative-deepening driver to the given depth (iterations 1..depth) with a time allowance so
    // large that only the depth limits the search.
    void Think(int depth, int fifty = 0, int gamePly = 0) {
        tree->InitSearch(&pos, &replist, fifty, gamePly, 100000000, 0, depth + 1, 0);
        tree->SearchMain();
    }

    // Plays a move given as coordinate text on the position and the repetition list.
    void Play(const char* text) {
        Move m;
        pos.StringLongToMove(text, &m);
        ASSERT_TRUE(pos.IsPseudoLegal(m)) << text;
        MoveStruct r;
        r.move = m;
        const int f = pos.MakeMove(r);
        replist.Add(pos.code, static_cast<uint16_t>(f & MF_IRREVERSIBLE));
    }

    Move ToMove(const char* text) const {
        Move m = NOMOVE;
        pos.StringLongToMove(text, &m);
        return m;
    }

    std::string Text(Move m) const {
        if (IsNoMove(m)) return "none";
        char buf[8] = {};
        pos.MoveToStringLong(m, buf);
        return buf;
    }

    Position pos;
    RepList replist;
    std::unique_ptr<SearchTree> tree;
};
