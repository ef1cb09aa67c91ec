// Quiescence: stand pat, fail-soft upward and fail-hard downward, the bounds stored at its first level,
// the capture list (queen promotions only, the delta test, exchange-value scores) and check handling.
#include "common/chess_util.h"
#include "eval/evaluation.h"
#include "search_fixture.h"

class QuietTest : public SearchTest {
protected:
    void Init() { tree->InitSearch(&pos, nullptr, 0, 0, 0, 0, 0, 0); }
    int Sign() const { return pos.side == WHITE ? 1 : -1; }
    HashEntry* Entry() {
        return hashTable->GetPosition(static_cast<uint32_t>(pos.code), static_cast<uint32_t>(pos.code >> 32), 0);
    }
};

TEST_F(QuietTest, QuietPositionReturnsTheEvaluationForTheSideToMove) {
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -",
                            "8/7p/6p1/8/6P1/3k1p1P/1K3B2/8 w - -"}) {
        SCOPED_TRACE(fen);
        Setup(fen);
        Init();
        tree->qnodes = 0;
        const int ev = evaluation.EvaluatePos(Sign(), &pos);
        EXPECT_EQ(tree->Quiescence(), ev);
        EXPECT_EQ(tree->qnodes, 1u);
        HashEntry* e = Entry();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(EntryType(e), HASH_EXACT);
        EXPECT_EQ(EntryDepth(e), 0);
        EXPECT_EQ(EntryMove(e), NOMOVE);
        EXPECT_EQ(e->score, ev);
    }
}

TEST_F(QuietTest, FailSoftUpwardFailHardDownward) {
    Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    Init();
    const int ev = evaluation.EvaluatePos(1, &pos);
    // Stand pat at or above beta: returned unchanged, a lower bound without a move.
    EXPECT_EQ(tree->quiet(1, ev - 60, ev - 10, 0), ev);
    HashEntry* e = Entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryType(e), HASH_LOWER);
    EXPECT_EQ(EntryMove(e), NOMOVE);
    EXPECT_EQ(e->score, ev);
    EXPECT_EQ(tree->quiet(1, ev - 60, ev, 0), ev);
    // Nothing reaches alpha: alpha itself, an upper bound without a move.
    hashTable->ResetHash();
    EXPECT_EQ(tree->quiet(1, ev + 100, ev + 200, 0), ev + 100);
    e = Entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryType(e), HASH_UPPER);
    EXPECT_EQ(EntryMove(e), NOMOVE);
    EXPECT_EQ(e->score, ev + 100);
    // Deeper levels store nothing.
    hashTable->ResetHash();
    EXPECT_EQ(tree->quiet(1, ev + 100, ev + 200, 1), ev + 100);
    EXPECT_EQ(Entry(), nullptr);
}

TEST_F(QuietTest, WinningCaptureIsFoundAndStored) {
    Setup("4k3/8/8/3q4/8/8/8/3QK3 w - -");
    Init();
    const int standPat = evaluation.EvaluatePos(1, &pos);
    Position after = pos;
    MoveStruct r;
    r.move = ToMove("d1d5");
    after.MakeMove(r);
    const int captured = evaluation.EvaluatePos(1, &after);
    EXPECT_GT(captured, standPat + 800);
    EXPECT_EQ(tree->Quiescence(), captured);
    HashEntry* e = Entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryType(e), HASH_EXACT);
    EXPECT_EQ(Text(EntryMove(e)), "d1d5");
    // A window the capture beats: the reply fails low hard, so the capture scores beta exactly, stored as a
    // lower bound with the capture that reached it.
    hashTable->ResetHash();
    EXPECT_EQ(tree->quiet(1, standPat, standPat + 300, 0), standPat + 300);
    e = Entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryType(e), HASH_LOWER);
    EXPECT_EQ(Text(EntryMove(e)), "d1d5");
}

TEST_F(QuietTest, CaptureListKeepsQueenPromotionsOnly) {
    Setup("3r4/4P3/8/8/8/8/k7/4K3 w - -");
    Init();
    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    const int n = tree->CaptureMovesAlpha(moves, scores, -INFINITE_SCORE, 0);
    ASSERT_EQ(n, 2);
    // Generation order: the push first, then the capture; scores are 100 x exchange value.
    EXPECT_EQ(Text(moves[0]), "e7e8q");
    EXPECT_EQ(scores[0], -100);  // onto a guarded square, still searched
    EXPECT_EQ(Text(moves[1]), "e7d8q");
    EXPECT_EQ(scores[1], 1400);
}

TEST_F(QuietTest, DeltaTestDropsHopelessCaptures) {
    // Pawn takes pawn: gain 1. Kept only while bound - 250 < balance + 100.
    Setup("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    Init();
    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    EXPECT_EQ(tree->CaptureMovesAlpha(moves, scores, 349, 0), 1);
    EXPECT_EQ(tree->CaptureMovesAlpha(moves, scores, 350, 0), 0);
    EXPECT_EQ(tree->CaptureMovesAlpha(moves, scores, 549, 200), 1);
    EXPECT_EQ(tree->CaptureMovesAlpha(moves, scores, 550, 200), 0);
    // A queen promotion counts 9 plus the captured piece.
    Setup("3r4/4P3/8/8/8/8/k7/4K3 w - -");
    Init();
    EXPECT_EQ(tree->CaptureMovesAlpha(moves, scores, 1149, 0), 2);
    EXPECT_EQ(tree->CaptureMovesAlpha(moves, scores, 1150, 0), 1);
    EXPECT_EQ(Text(moves[0]), "e7d8q");
    EXPECT_EQ(tree->CaptureMovesAlpha(moves, scores, 1650, 0), 0);
}

TEST_F(QuietTest, LosingCapturesStayButScoreLow) {
    // Rook takes a pawn guarded by a pawn (-4) and knight takes an unguarded pawn (+1): both stay.
    Setup("4k3/8/2p5/1p2p3/8/5N2/8/1R2K3 w - -");
    Init();
    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    const int n = tree->CaptureMovesAlpha(moves, scores, -INFINITE_SCORE, 0);
    ASSERT_EQ(n, 2);
    int rook = 0, knight = 0;
    for (int i = 0; i < n; ++i) {
        if (Text(moves[i]) == "b1b5") rook = scores[i];
        if (Text(moves[i]) == "f3e5") knight = scores[i];
    }
    EXPECT_EQ(rook, -400);
    EXPECT_EQ(knight, 100);
    // With a second attacker behind it the rook's exchange improves: R x P, P x R, N x P is -3.
    Setup("4k3/8/2p5/1p6/8/2N5/8/1R2K3 w - -");
    Init();
    ASSERT_EQ(tree->CaptureMovesAlpha(moves, scores, -INFINITE_SCORE, 0), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(scores[i], Text(moves[i]) == "b1b5" ? -300 : -100) << Text(moves[i]);
}

TEST_F(QuietTest, InCheckOnlyCapturesThatMeetTheCheckAndNoMateDetection) {
    // The knight capture does not touch the rook's check: nothing is searched, the result is the stand pat.
    Setup("4k3/8/8/3p4/8/4N3/8/K6r w - -");
    Init();
    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    EXPECT_EQ(tree->CaptureMovesAlpha(moves, scores, -INFINITE_SCORE, 0), 0);
    EXPECT_EQ(tree->Quiescence(), evaluation.EvaluatePos(1, &pos));
    // Checkmated: quiescence still returns the evaluation, not a mate score.
    Setup("6k1/8/8/8/8/8/5PPP/3r2K1 w - -");
    Init();
    const int q = tree->Quiescence();
    EXPECT_EQ(q, evaluation.EvaluatePos(1, &pos));
    EXPECT_LT(q, MATE_BOUND);
    EXPECT_GT(q, -MATE_BOUND);
    // A capture of the checking piece stays.
    Setup("4k3/8/8/8/8/8/5N2/K6r w - -");
    Init();
    ASSERT_EQ(tree->CaptureMovesAlpha(moves, scores, -INFINITE_SCORE, 0), 1);
    EXPECT_EQ(Text(moves[0]), "f2h1");
}

TEST_F(QuietTest, StoppedSearchReturnsZeroUntouched) {
    Setup("4k3/8/8/3q4/8/8/8/3QK3 w - -");
    Init();
    tree->iterDepth = 4;
    tree->stop = 1;
    tree->qnodes = 4096;
    EXPECT_EQ(tree->quiet(1, -INFINITE_SCORE, INFINITE_SCORE, 0), 0);
    EXPECT_EQ(tree->qnodes, 4096u);
    EXPECT_EQ(Entry(), nullptr);
    // Below iteration 4 the flag is ignored.
    tree->iterDepth = 3;
    EXPECT_GT(tree->quiet(1, -INFINITE_SCORE, INFINITE_SCORE, 0), 500);
}

// Over positions of real games: the captures quiescence searches, picked with exchange values computed only
// where needed, come in the order of the exact scores CaptureMovesAlpha gives (highest first, the earliest of
// equals), and each exact score is the one CaptureMovesAlpha gives.
TEST_F(QuietTest, LazyPickingFollowsTheExactScores) {
    int positions = 0;
    testutil::ForEachGamePosition([&](Position& p) {
        pos = p;
        Init();
        const int check = pos.InCheck(pos.side);
        Move exactMoves[MAX_MOVES], lazyMoves[MAX_MOVES];
        int exactScores[MAX_MOVES], lazyScores[MAX_MOVES];
        const int n = tree->CaptureMovesAlpha(exactMoves, exactScores, -INFINITE_SCORE, 0, check);
        ASSERT_EQ(tree->QuietCaptureList(lazyMoves, lazyScores, -INFINITE_SCORE, 0, check), n);
        if (n < 2) return;
        ++positions;
        bool exact[MAX_MOVES] = {};
        SquareWords words;
        for (int k = 0; k < n; ++k) {
            int expected = -1;
            for (int i = 0; i < n; ++i)
                if (exactScores[i] > QUIET_TAKEN && (expected < 0 || exactScores[i] > exactScores[expected]))
                    expected = i;
            const int pick = tree->NextQuietCapture(lazyMoves, lazyScores, exact, n, words);
            ASSERT_EQ(pick, expected) << testutil::ToFen(pos);
            ASSERT_EQ(lazyMoves[pick], exactMoves[pick]);
            ASSERT_EQ(lazyScores[pick], exactScores[pick]) << Text(lazyMoves[pick]);
            lazyScores[pick] = exactScores[pick] = QUIET_TAKEN;
        }
        EXPECT_EQ(tree->NextQuietCapture(lazyMoves, lazyScores, exact, n, words), -1);
    });
    EXPECT_GT(positions, 1000);
}
