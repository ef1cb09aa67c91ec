// The pawn hash table: size, index, clearing, allocation failure, and that caching never changes a score.
#include <cstring>

#include "eval_util.h"

namespace evaltest {
namespace {

using PawnHashTest = EvalTest;

TEST_F(PawnHashTest, EntryCountFollowsTheMegabytesAndIsPrinted) {
    const struct { int megabytes; uint32_t count; } cases[] = {{1, 65536}, {2, 131072}, {3, 196608}, {4, 262144}};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        PawnHashTable table(c.megabytes);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(table.count, c.count);
        ASSERT_NE(table.entries, nullptr);
        EXPECT_EQ(out, "Pawn Hash entries = " + std::to_string(c.count) + "\n");
        // Cleared at creation: every byte 0.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(table.entries);
        size_t nonzero = 0;
        for (size_t i = 0; i < size_t{table.count} * sizeof(PawnHashEntry); ++i) nonzero += bytes[i] != 0;
        EXPECT_EQ(nonzero, 0u);
    }
}

TEST_F(PawnHashTest, IndexIsTheKeyModuloTheCount) {
    testing::internal::CaptureStdout();
    PawnHashTable three(3), four(4), one(1);
    testing::internal::GetCapturedStdout();
    const uint32_t keys[] = {0u, 1u, 196607u, 196608u, 262143u, 262144u, 0x89ABCDEFu, 0xFFFFFFFFu, 0x80000000u};
    for (uint32_t k : keys) {
        EXPECT_EQ(three.Slot(k) - three.entries, static_cast<ptrdiff_t>(k % 196608u)) << k;
        EXPECT_EQ(four.Slot(k) - four.entries, static_cast<ptrdiff_t>(k & 0x3ffffu)) << k;
        EXPECT_EQ(one.Slot(k) - one.entries, static_cast<ptrdiff_t>(k % 65536u)) << k;
    }
    // The remainder is unsigned: keys with the top bit set do not land on a negative offset.
    EXPECT_EQ(three.Slot(0xFFFFFFFFu) - three.entries, 65535);
    EXPECT_EQ(three.Slot(0x80000000u) - three.entries, 131072);
}

TEST_F(PawnHashTest, ResetClearsEveryEntry) {
    testing::internal::CaptureStdout();
    PawnHashTable table(1);
    testing::internal::GetCapturedStdout();
    pawnHashTable = &table;
    for (const Position& p : RealGamePositions()) {
        Position q = p;
        evaluation.EvaluatePos(1, &q);
    }
    size_t used = 0;
    for (uint32_t i = 0; i < table.count; ++i) used += table.entries[i].pawnsLow | table.entries[i].pawnsHigh ? 1 : 0;
    EXPECT_GT(used, 100u);
    table.ResetPawnHash();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(table.entries);
    size_t nonzero = 0;
    for (size_t i = 0; i < size_t{table.count} * sizeof(PawnHashEntry); ++i) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
}

// A table that cannot be had reports through the system-error printer and leaves an empty table; the
// evaluation then works without caching and gives the same scores.
TEST_F(PawnHashTest, AllocationFailureLeavesAWorkingUncachedEvaluation) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PawnHashTable huge(70000);  // 70000 x 65536 entries: beyond what 32 bits can index
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err.rfind("Out of memory error: ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(out, "Pawn Hash entries = 0\n");
    EXPECT_EQ(huge.entries, nullptr);
    EXPECT_EQ(huge.count, 0u);
    huge.ResetPawnHash();  // nothing to clear, no crash

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PawnHashTable none(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pawn Hash entries = 0\n");
    EXPECT_EQ(none.count, 0u);

    int compared = 0;
    for (const Position& p : RealGamePositions()) {
        Position q = p;
        pawnHashTable = nullptr;
        const int plain = evaluation.EvaluatePos(1, &q);
        pawnHashTable = &huge;
        EXPECT_EQ(evaluation.EvaluatePos(1, &q), plain);
        if (q.wpmaterial + q.bpmaterial > 0) {
            // Without a table the slot is the evaluation's own entry, filled for this position.
            ASSERT_EQ(evaluation.pawnEntry, &evaluation.ownEntry);
            EXPECT_EQ(evaluation.pawnEntry->score, evaluation.PawnStructure());
        }
        pawnHashTable = &none;
        EXPECT_EQ(evaluation.EvaluatePos(1, &q), plain);
        ++compared;
        if (HasFailure()) break;
    }
    EXPECT_GT(compared, 3000);
}

// Playing through the real games with a small table (hits, misses and overwrites) gives exactly the
// scores of the uncached evaluation, full and lazy.
TEST_F(PawnHashTest, CachingNeverChangesAScore) {
    testing::internal::CaptureStdout();
    PawnHashTable table(1);
    testing::internal::GetCapturedStdout();
    int hits = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Position& p : RealGamePositions()) {
            Position q = p;
            pawnHashTable = nullptr;
            const int plain = evaluation.EvaluatePos(1, &q);
            int plainLazy = 0;
            evaluation.TryLazyEval(-1, &q, 0, 0, plainLazy);
            pawnHashTable = &table;
            if (q.wpmaterial + q.bpmaterial > 0) {
                const PawnHashEntry* e = table.Slot(q.pawncode);
                const Bitboard all = q.wpieces[PAWN] | q.bpieces[PAWN];
                hits += e->pawnsLow == static_cast<uint32_t>(all) && e->pawnsHigh == static_cast<uint32_t>(all >> 32);
            }
            int lazy = 0;
            evaluation.TryLazyEval(-1, &q, 0, 0, lazy);
            EXPECT_EQ(lazy, plainLazy);
            EXPECT_EQ(evaluation.EvaluatePos(1, &q), plain);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(hits, 3000);  // the second pass finds most structures in the table
}

// A hit returns the stored 16-bit score, sign-extended, without recomputing.
TEST_F(PawnHashTest, HitReturnsTheStoredSixteenBitScore) {
    testing::internal::CaptureStdout();
    PawnHashTable table(2);
    testing::internal::GetCapturedStdout();
    pawnHashTable = &table;
    Position pos;
    Prepare(pos, "k7/P7/8/8/8/8/8/7K w - -");
    EXPECT_EQ(evaluation.ProbePawns(), 252);
    PawnHashEntry* e = evaluation.pawnEntry;
    ASSERT_EQ(e, table.Slot(pos.pawncode));
    EXPECT_EQ(e->score, 252);
    EXPECT_EQ(e->phase, 0);
    EXPECT_EQ(e->pawnsLow, 0u);
    EXPECT_EQ(e->pawnsHigh, 1u << (48 - 32));
    e->score = -32768;
    EXPECT_EQ(evaluation.ProbePawns(), -32768);
    int lazy = 0;
    evaluation.TryLazyEval(1, &pos, 0, 0, lazy);
    EXPECT_EQ(lazy, 115 - 32768);
    // The full evaluation adds the stored score as it is.
    e->score = 32767;
    const int high = evaluation.EvaluatePos(1, &pos);
    e->score = 252;
    EXPECT_EQ(high - evaluation.EvaluatePos(1, &pos), 32767 - 252);
}

// A capture that moves a side's phase (24 -> 19: 3 -> 2) without touching the pawns keeps the slot but
// not the score: the phase byte differs, so the score is computed again for the new weights.
TEST_F(PawnHashTest, PhaseChangeForcesARecomputation) {
    testing::internal::CaptureStdout();
    PawnHashTable table(1);
    testing::internal::GetCapturedStdout();
    pawnHashTable = &table;
    // Black: bishop, queen, two knights and the h8 rook (24, phase 3); the White knight g6 takes the rook.
    Position pos;
    Prepare(pos, "2bqk1nr/pppp1ppp/2n3N1/8/3PP3/8/PPP2PPP/RNBQKB1R w KQk -");
    ASSERT_EQ(pos.bmaterial, 24);
    const int before = evaluation.ProbePawns();
    PawnHashEntry* slot = evaluation.pawnEntry;
    ASSERT_EQ(slot, table.Slot(pos.pawncode));
    EXPECT_EQ(slot->phase, 3 | (3 << 4));
    Move capture;
    ASSERT_EQ(pos.StringStandardToMove("Nxh8", &capture), 0);
    MoveStruct record;
    record.move = capture;
    pos.MakeMove(record);
    ASSERT_EQ(pos.bmaterial, 19);
    evaluation.SetPhases(&pos);
    const int recomputed = evaluation.ProbePawns();
    EXPECT_EQ(evaluation.pawnEntry, slot);
    EXPECT_EQ(slot->phase, 3 | (2 << 4));
    EXPECT_EQ(recomputed, evaluation.PawnStructure());
    // White's central pawns weigh less with Black's phase at 2: d4 and e4 each lose 6 from the centre
    // table, and their structure and passed weights change too.
    EXPECT_NE(recomputed, before);
    const int cached = evaluation.EvaluatePos(1, &pos);
    pawnHashTable = nullptr;
    EXPECT_EQ(evaluation.EvaluatePos(1, &pos), cached);
    // Back to the old phase: recomputed again, the first score returns.
    pos.UndoMove(record);
    pawnHashTable = &table;
    evaluation.SetPhases(&pos);
    EXPECT_EQ(evaluation.ProbePawns(), before);
    EXPECT_EQ(slot->phase, 3 | (3 << 4));
}

// Structures on the same squares with the colours exchanged share the pawn key and the pawn set; the
// table also keeps the White pawns, so the second one is not given the first one's score.
TEST_F(PawnHashTest, ColourExchangedStructuresDoNotShareAScore) {
    testing::internal::CaptureStdout();
    PawnHashTable table(1);
    testing::internal::GetCapturedStdout();
    Position a, b;
    ASSERT_EQ(a.SetPosition("4k3/8/8/8/8/4p3/4P3/4K3 w - -"), 0);
    ASSERT_EQ(b.SetPosition("4k3/8/8/8/8/4P3/4p3/4K3 w - -"), 0);
    ASSERT_EQ(a.pawncode, b.pawncode);
    pawnHashTable = nullptr;
    const int plainA = evaluation.EvaluatePos(1, &a);
    const int pawnsA = evaluation.ProbePawns();
    const int plainB = evaluation.EvaluatePos(1, &b);
    const int pawnsB = evaluation.ProbePawns();
    EXPECT_EQ(pawnsA, -18);
    EXPECT_EQ(pawnsB, -180);  // e3 passed (-36 + 18), e2 passed for Black (-36 + 6 x 33)
    pawnHashTable = &table;
    EXPECT_EQ(evaluation.EvaluatePos(1, &a), plainA);
    EXPECT_EQ(evaluation.EvaluatePos(1, &b), plainB);
    EXPECT_EQ(evaluation.EvaluatePos(1, &a), plainA);
    int lazy = 0;
    evaluation.TryLazyEval(1, &b, 0, 0, lazy);
    EXPECT_EQ(lazy, -180);
}

TEST_F(PawnHashTest, PositionWithoutPawnsSkipsTheTable) {
    testing::internal::CaptureStdout();
    PawnHashTable table(1);
    testing::internal::GetCapturedStdout();
    pawnHashTable = &table;
    Position pos;
    Prepare(pos, "4k3/8/8/8/8/8/8/R3K3 w - -");
    EXPECT_EQ(evaluation.ProbePawns(), 0);
    EXPECT_EQ(evaluation.pawnEntry, nullptr);
    evaluation.EvaluatePos(1, &pos);
    EXPECT_EQ(evaluation.pawnEntry, nullptr);
    int lazy = 0;
    evaluation.TryLazyEval(1, &pos, 0, 0, lazy);
    EXPECT_EQ(evaluation.pawnEntry, nullptr);
    EXPECT_EQ(lazy, 725);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(table.entries);
    size_t nonzero = 0;
    for (size_t i = 0; i < size_t{table.count} * sizeof(PawnHashEntry); ++i) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
}

// The lazy estimate leaves its slot filled for the full evaluation that follows.
TEST_F(PawnHashTest, LazyEstimateFillsTheSlotForTheFullEvaluation) {
    testing::internal::CaptureStdout();
    PawnHashTable table(1);
    testing::internal::GetCapturedStdout();
    pawnHashTable = &table;
    Position pos;
    Prepare(pos, "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq -");
    int lazy = 0;
    evaluation.TryLazyEval(1, &pos, -100, 100, lazy);
    PawnHashEntry* slot = evaluation.pawnEntry;
    ASSERT_EQ(slot, table.Slot(pos.pawncode));
    const int16_t stored = slot->score;
    EXPECT_EQ(lazy, stored);
    slot->score = static_cast<int16_t>(stored + 1000);  // a full evaluation that follows reads the slot
    const int full = evaluation.EvaluatePos(1, &pos);
    slot->score = stored;
    EXPECT_EQ(evaluation.EvaluatePos(1, &pos), full - 1000);
}

}  // namespace
}  // namespace evaltest
