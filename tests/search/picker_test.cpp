// The staged move picker: stage order on small fixtures, the exchange values, history and killers, and
// checks over real game positions that every pseudo-legal move comes out once and in stage order.
#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "common/chess_util.h"
#include "search_fixture.h"

namespace {

struct Picked {
    Move move;
    int code;
};

}  // namespace

class PickerTest : public SearchTest {
protected:
    void Prepare(int ply, const HashEntry* entry) {
        tree->InitSearch(&pos, nullptr, 0, 0, 0, 0, 0, 0);
        PlyMoves& pm = tree->plyMoves[ply];
        pm.stage = 0;
        pm.entry = entry;
        pm.check = pos.InCheck(pos.side);
    }
    std::vector<Picked> PickAll(int ply) {
        std::vector<Picked> out;
        Move m;
        int code;
        while ((code = tree->NextMove(m, ply)) != 0) out.push_back({m, code});
        return out;
    }
    HashEntry* StoreHashMove(const char* text) {
        hashTable->AddPosition(static_cast<uint32_t>(pos.code), static_cast<uint32_t>(pos.code >> 32), 1, 0,
                               ToMove(text), HASH_LOWER, 0);
        return hashTable->GetPosition(static_cast<uint32_t>(pos.code), static_cast<uint32_t>(pos.code >> 32), 0);
    }
    std::string Ord() {
        tree->InitSearch(&pos, nullptr, 0, 0, 0, 0, 0, 0);
        testing::internal::CaptureStdout();
        tree->PrintOrdinatedMoves();
        return testing::internal::GetCapturedStdout();
    }
};

// Hash move, winning promotion, the two killers, the equal capture, quiet moves (checks first, threatened
// destinations last), then the losing capture and the under-promotions at -10 in generation order.
TEST_F(PickerTest, OrdListsTheStagesInOrder) {
    Setup("4k3/1P6/8/3p4/2q1b3/2N2N2/8/R3K2R w KQ -");
    StoreHashMove("a1a7");
    tree->killer1[WHITE][0] = ToMove("h1h7");
    tree->killer2[WHITE][0] = ToMove("f3g5");
    const std::string expected =
        "a1a7 (1)\nb7b8q (2)\nh1h7 (4)\nf3g5 (5)\nc3e4 (5)\n"
        "a1a8 (9)\nh1h8 (9)\ne1c1 (9)\nc3d1 (9)\nc3b1 (9)\nc3b5 (9)\nc3a2 (9)\nc3a4 (9)\nc3e2 (9)\n"
        "f3g1 (9)\nf3e5 (9)\nf3d2 (9)\nf3d4 (9)\nf3h4 (9)\nf3h2 (9)\n"
        "a1c1 (9)\na1d1 (9)\na1a2 (9)\na1a3 (9)\na1a4 (9)\na1a5 (9)\na1a6 (9)\n"
        "h1g1 (9)\nh1f1 (9)\nh1h2 (9)\nh1h3 (9)\nh1h4 (9)\nh1h5 (9)\nh1h6 (9)\n"
        "e1f2 (9)\ne1d2 (9)\ne1d1 (9)\na1b1 (9)\ne1e2 (9)\ne1f1 (9)\n"
        "c3d5 (10)\nb7b8n (10)\nb7b8r (10)\nb7b8b (10)\n";
    EXPECT_EQ(Ord(), expected);
}

TEST_F(PickerTest, WinningCapturesBySeeThenGenerationOrder) {
    Setup("4k3/r7/8/3q4/8/4N3/8/R2QK3 w - -");
    // Without a hash move or killers the best winning capture comes first; equal values keep generation
    // order (knight slots before the queen's); a killer that captures comes in its group, once.
    tree->killer1[WHITE][0] = ToMove("a1a7");
    Prepare(0, nullptr);
    std::vector<Picked> got = PickAll(0);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(Text(got[0].move), "e3d5");
    EXPECT_EQ(Text(got[1].move), "d1d5");
    EXPECT_EQ(Text(got[2].move), "a1a7");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].code, 2);
    int a7 = 0;
    for (const Picked& p : got) a7 += Text(p.move) == "a1a7";
    EXPECT_EQ(a7, 1);
    // A hash move that is a capture comes first and never again.
    Prepare(0, StoreHashMove("a1a7"));
    got = PickAll(0);
    EXPECT_EQ(Text(got[0].move), "a1a7");
    EXPECT_EQ(got[0].code, 1);
    EXPECT_EQ(Text(got[1].move), "e3d5");
    a7 = 0;
    for (const Picked& p : got) a7 += Text(p.move) == "a1a7";
    EXPECT_EQ(a7, 1);
}

TEST_F(PickerTest, IllegalHashMoveAndKillersAreSkipped) {
    Setup("4k3/r7/8/3q4/8/4N3/8/R2QK3 w - -");
    Prepare(0, StoreHashMove("e3e5"));  // not a knight move
    tree->killer1[WHITE][0] = ToMove("d1d8");  // blocked by the queen on d5
    std::vector<Picked> got = PickAll(0);
    EXPECT_EQ(Text(got[0].move), "e3d5");
    for (const Picked& p : got) {
        EXPECT_NE(p.code, 1);
        EXPECT_NE(p.code, 3);
        EXPECT_NE(Text(p.move), "d1d8");
    }
}

TEST_F(PickerTest, KillersOfTwoPliesEarlierFromPlyTwoOn) {
    Setup("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    const Move k1 = ToMove("a1a5"), k2 = ToMove("h1h5"), e1 = ToMove("a1a3"), e2 = ToMove("h1h3");
    for (int ply = 0; ply < 4; ++ply) {
        tree->killer1[WHITE][ply] = ply == 2 ? k1 : ply == 0 ? e1 : NOMOVE;
        tree->killer2[WHITE][ply] = ply == 2 ? k2 : ply == 0 ? e2 : NOMOVE;
    }
    tree->killer1[WHITE][1] = e1;
    tree->killer2[WHITE][1] = e2;
    tree->killer1[WHITE][3] = ToMove("e1d1");
    // Ply 2: own killers (3, 4), then those of ply 0 (6, 7), then the quiet moves without all four.
    Prepare(2, nullptr);
    std::vector<Picked> got = PickAll(2);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].move, k1);
    EXPECT_EQ(got[0].code, 3);
    EXPECT_EQ(got[1].move, k2);
    EXPECT_EQ(got[1].code, 4);
    EXPECT_EQ(got[2].move, e1);
    EXPECT_EQ(got[2].code, 6);
    EXPECT_EQ(got[3].move, e2);
    EXPECT_EQ(got[3].code, 7);
    std::set<Move> seen;
    for (const Picked& p : got) EXPECT_TRUE(seen.insert(p.move).second) << Text(p.move);
    // Ply 1: its own killers (a1a3, h1h3) only; ply 3 has no killer two plies earlier at ply 1.
    Prepare(1, nullptr);
    got = PickAll(1);
    EXPECT_EQ(got[0].move, e1);
    EXPECT_EQ(got[1].move, e2);
    for (size_t i = 2; i < got.size(); ++i) EXPECT_EQ(got[i].code, 9);
    // Ply 3: killer1 e1d1, then ply 1's killers at stages 6 and 7.
    Prepare(3, nullptr);
    got = PickAll(3);
    EXPECT_EQ(Text(got[0].move), "e1d1");
    EXPECT_EQ(got[1].move, e1);
    EXPECT_EQ(got[1].code, 6);
    EXPECT_EQ(got[2].move, e2);
    EXPECT_EQ(got[2].code, 7);
    // A killer of two plies earlier equal to an own killer is not given twice.
    tree->killer1[WHITE][1] = ToMove("e1d1");
    Prepare(3, nullptr);
    got = PickAll(3);
    EXPECT_EQ(Text(got[0].move), "e1d1");
    EXPECT_EQ(got[1].move, e2);
    EXPECT_EQ(got[1].code, 7);
}

TEST_F(PickerTest, QuietMovesByHistory) {
    Setup("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    // Large history counters put their moves first, highest first, whatever the check bonus.
    tree->history[WHITE][ROOK][MoveTo(ToMove("h1h2"))] = 5000000;
    tree->history[WHITE][KING][MoveTo(ToMove("e1d2"))] = 7000000;
    tree->history[WHITE][ROOK][MoveTo(ToMove("a1a4"))] = 3000000;
    Prepare(0, nullptr);
    std::vector<Picked> got = PickAll(0);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(Text(got[0].move), "e1d2");
    EXPECT_EQ(Text(got[1].move), "h1h2");
    EXPECT_EQ(Text(got[2].move), "a1a4");
    // Then the checks along the eighth rank and the e-file... (a1a8 gives check)
    EXPECT_EQ(Text(got[3].move), "a1a8");
    EXPECT_EQ(Text(got[4].move), "h1h8");
}

TEST_F(PickerTest, PushHistoryAndKillerAndReset) {
    Setup("4k3/8/8/8/8/8/8/R3K2R w KQ -");
    tree->InitSearch(&pos, nullptr, 0, 0, 0, 0, 0, 0);
    const Move a = ToMove("a1a5"), b = ToMove("h1h5"), c = ToMove("e1c1");
    tree->PushHistoryAndKiller(a, 7, 3);
    EXPECT_EQ(tree->history[WHITE][ROOK][MoveTo(a)], 12);  // 49 >> 2
    EXPECT_EQ(tree->killer1[WHITE][3], a);
    EXPECT_EQ(tree->killer2[WHITE][3], NOMOVE);
    tree->PushHistoryAndKiller(a, 2, 3);  // already killer1: only the history grows
    EXPECT_EQ(tree->history[WHITE][ROOK][MoveTo(a)], 13);
    EXPECT_EQ(tree->killer2[WHITE][3], NOMOVE);
    tree->PushHistoryAndKiller(b, 1, 3);  // depth 1 adds nothing to the history
    EXPECT_EQ(tree->history[WHITE][ROOK][MoveTo(b)], 0);
    EXPECT_EQ(tree->killer1[WHITE][3], b);
    EXPECT_EQ(tree->killer2[WHITE][3], a);
    tree->PushHistoryAndKiller(c, 4, 3);  // castling: the king, destination field 0
    EXPECT_EQ(tree->history[WHITE][KING][0], 4);
    EXPECT_EQ(tree->killer1[WHITE][3], c);
    EXPECT_EQ(tree->killer2[WHITE][3], b);
    tree->PushHistoryAndKiller(NOMOVE, 9, 3);
    EXPECT_EQ(tree->killer1[WHITE][3], c);
    EXPECT_EQ(tree->killer1[BLACK][3], NOMOVE);
    tree->ResetKillersAndHistory();
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < MAX_PLY; ++p) {
            EXPECT_EQ(tree->killer1[s][p], NOMOVE);
            EXPECT_EQ(tree->killer2[s][p], NOMOVE);
        }
    EXPECT_EQ(tree->history[WHITE][ROOK][MoveTo(a)], 0);
    EXPECT_EQ(tree->history[WHITE][KING][0], 0);
}

// Static exchange values of single captures, in material units.
TEST_F(PickerTest, ExchangeValues) {
    struct Case {
        const char* fen;
        const char* move;
        int value;
    };
    const Case cases[] = {
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1d5", -9},     // queen takes a pawn defended by a pawn
        {"4k3/8/8/8/8/2b5/1n6/K7 w - -", "a1b2", -7},       // king takes a defended knight: 3 - 10
        {"4k3/8/8/8/8/8/1n6/K7 w - -", "a1b2", 3},          // king takes an undefended knight
        {"8/8/2k5/3p4/8/8/8/3RK3 w - -", "d1d5", -4},       // the lone king recaptures
        {"8/8/2k5/3p4/8/4N3/8/3RK3 w - -", "d1d5", 1},      // ...but not while a knight still guards
        {"4k3/8/2p5/3n4/8/8/6B1/4K3 w - -", "g2d5", 0},     // bishop for knight
        {"4k3/8/2p5/3b4/8/8/8/3RK3 w - -", "d1d5", -2},     // rook for bishop and pawn... for bishop
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 1},       // en passant
        {"8/4k3/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 1},       // the king does not recapture: the pawn stays counted
        {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8q", 9},         // queen promotion
        {"3r4/4P3/8/8/8/8/k7/4K3 w - -", "e7e8q", -1},      // ...onto a guarded square
        {"3r4/4P3/8/8/8/8/k7/4K3 w - -", "e7d8q", 14},      // capturing promotion
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7d8q", 14},      // the king may not take: the pawn stays counted
        {"3r4/4P3/8/8/8/8/k7/4K3 w - -", "e7e8n", -10},     // under-promotions
        {"3r4/4P3/8/8/8/8/k7/4K3 w - -", "e7d8r", -10},
        {"1k6/8/8/8/8/2n5/1P6/1K6 w - -", "b2c3", 3},       // pawn takes knight
        {"1k6/8/8/1p6/2r5/1P6/8/1K6 w - -", "b3c4", 4},     // pawn takes rook defended by a pawn
        {"1k6/8/8/1p6/3r4/1P1N4/2P5/1K6 b - -", "d4d3", -2},  // rook takes knight defended by a pawn
        {"1k6/8/8/1p6/3r4/1P1N4/8/1K6 b - -", "d4d3", 3},     // ...undefended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Setup(c.fen);
        tree->InitSearch(&pos, nullptr, 0, 0, 0, 0, 0, 0);
        const Move m = ToMove(c.move);
        ASSERT_TRUE(pos.IsPseudoLegal(m));
        EXPECT_EQ(tree->CaptureValue(m), c.value);
    }
}

// Over positions of real games, with a random hash move and random killers: every pseudo-legal move the
// generator gives (the evasion filter in check) comes out exactly once; besides them only the hash move and
// killers may appear, each pseudo-legal; stages never go back; captures are ordered by exchange value.
TEST_F(PickerTest, RealPositionsGiveEveryMoveOnceInStageOrder) {
    std::mt19937 rng(2024);
    int positions = 0;
    testutil::ForEachGamePosition([&](Position& p) {
        if (rng() % 4 != 0) return;
        ++positions;
        pos = p;
        Move all[MAX_MOVES];
        const int check = pos.InCheck(pos.side);
        const int n = pos.AllMoves(all, check);
        std::vector<Move> pseudo(all, all + n);
        // Candidate hash move and killers: moves of this position or of another one.
        Move quiets[MAX_MOVES];
        const int nq = pos.NonCaptureMoves(quiets);
        auto anyMove = [&]() -> Move {
            if (rng() % 3 == 0 || n == 0) return static_cast<Move>(rng() & 0x3fff);
            return all[rng() % n];
        };
        auto quietMove = [&]() -> Move {
            if (rng() % 3 == 0 || nq == 0) return static_cast<Move>((rng() % 64) << 8 | (rng() % 16));
            return quiets[rng() % nq];
        };
        const int ply = 2 + static_cast<int>(rng() % 3);
        tree->killer1[pos.side][ply] = quietMove();
        do {
            tree->killer2[pos.side][ply] = quietMove();
        } while (tree->killer2[pos.side][ply] == tree->killer1[pos.side][ply]);
        tree->killer1[pos.side][ply - 2] = quietMove();
        do {
            tree->killer2[pos.side][ply - 2] = quietMove();
        } while (tree->killer2[pos.side][ply - 2] == tree->killer1[pos.side][ply - 2]);
        hashTable->ResetHash();
        HashEntry* e = nullptr;
        if (rng() % 2) e = StoreHashMove(Text(anyMove()).c_str());
        if (e) e->info = (e->info & 0xffff) | (static_cast<uint32_t>(anyMove()) << 16);
        Prepare(ply, e);
        const std::vector<Picked> got = PickAll(ply);
        std::set<Move> seen;
        int lastCode = 0;
        int lastValue = 1000;
        for (size_t i = 0; i < got.size(); ++i) {
            const Picked& pk = got[i];
            ASSERT_TRUE(seen.insert(pk.move).second) << "twice: " << Text(pk.move) << " in " << testutil::ToFen(pos);
            ASSERT_TRUE(pos.IsPseudoLegal(pk.move)) << Text(pk.move);
            ASSERT_GE(pk.code, lastCode);
            if (pk.code != lastCode) lastValue = 1000;
            lastCode = pk.code;
            if (pk.code == 1) {
                EXPECT_EQ(i, 0u);
            }
            if (pk.code == 2 || pk.code == 5 || pk.code == 10) {
                const int v = tree->CaptureValue(pk.move);
                if (pk.code == 2) {
                    EXPECT_GT(v, 0);
                } else if (pk.code == 5) {
                    EXPECT_EQ(v, 0);
                } else {
                    EXPECT_LT(v, 0);
                }
                if (pk.code != 5) {
                    EXPECT_LE(v, lastValue) << Text(pk.move);
                }
                lastValue = v;
            }
            const bool listed = std::find(pseudo.begin(), pseudo.end(), pk.move) != pseudo.end();
            if (!listed) {
                const bool reserved = pk.code == 1 || pk.code == 3 || pk.code == 4 || pk.code == 6 || pk.code == 7;
                EXPECT_TRUE(reserved) << "unlisted " << Text(pk.move);
            }
        }
        for (Move m : pseudo) EXPECT_TRUE(seen.count(m)) << "missing " << Text(m) << " in " << testutil::ToFen(pos);
    });
    EXPECT_GT(positions, 1000);
}

// Over positions of real games: each quiet move's score is its history counter, the check bonus, and the
// threat terms from the opponent's full attacker words on its squares (above the unit of the mover's type).
TEST_F(PickerTest, QuietScoresFollowTheAttackerWords) {
    constexpr int kUnit[8] = {0, 0x1, 0x4000, 0x200, 0x200, 0x20, 0x2, 0};
    std::mt19937 rng(77);
    int scored = 0;
    testutil::ForEachGamePosition([&](Position& p) {
        pos = p;
        Prepare(1, nullptr);
        const int s = pos.side;
        for (auto& byType : tree->history[s])
            for (int& h : byType) h = static_cast<int>(rng() % 200000);
        PlyMoves& pm = tree->plyMoves[1];
        for (int i = 0; i < 5; ++i) pm.moves[i] = NOMOVE;
        tree->GenerateCaptures(pm);
        tree->GenerateQuiets(pm);
        for (int i = pm.quietBegin; i < pm.quietEnd; ++i) {
            const Move m = pm.moves[i];
            const int type = pos.types(s)[SlotOf(m)];
            const int from = pos.squares(s)[SlotOf(m)];
            const int to = MoveTo(m) & 63;
            int expected = tree->history[s][type][to] + (pos.IsMoveChecking(m) ? 0x140000 : 0);
            const int threat = piecevalue[type] * 32768;
            if (pos.Attacks(from, s ^ 1) > kUnit[type]) expected += threat;
            if (pos.Attacks(to, s ^ 1) > kUnit[type]) expected -= threat;
            ASSERT_EQ(pm.scores[i], expected) << Text(m) << " in " << testutil::ToFen(pos);
            ++scored;
        }
    });
    EXPECT_GT(scored, 10000);
}

// A set-up position with many queens: the capture groups, each sized for every capture, and the quiet moves
// after them stay inside the record; ord lists every pseudo-legal move once.
TEST_F(PickerTest, CrowdedPositionFitsTheRecord) {
    const char* fens[] = {"1rrQ2q1/5Qpk/QnQ2pRp/5Q2/pQp4Q/KpNpQ2b/pR5Q/1bNB1Bn1 w - -",
                          "k7/8/1Q1Q1Q1R/8/1QNQ1QB1/8/1QBQNQR1/K7 w - -"};
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Setup(fen);
        Move all[MAX_MOVES];
        const int n = pos.AllMoves(all, pos.InCheck(pos.side));
        const std::string out = Ord();
        std::istringstream in(out);
        std::string line;
        std::set<std::string> listed;
        int lines = 0;
        while (std::getline(in, line)) {
            ++lines;
            EXPECT_TRUE(listed.insert(line.substr(0, line.find(' '))).second) << line;
        }
        EXPECT_EQ(lines, n);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(listed.count(Text(all[i]))) << Text(all[i]);
        if (fen == fens[0]) {
            EXPECT_GT(tree->plyMoves[0].quietEnd, 255);  // the record holds more than 255 entries here
        }
    }
}
