// The game record and its rules: results of PlayMove, the order in which they are reported, the
// resignation test, take-backs, set-up and the capacity of the record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/chess_util.h"
#include "game/game_fixture.h"
#include "io/quietwalk.h"

using GameTest = GameFixture;

TEST_F(GameTest, Results) {
    inout.mode = 2;
    EXPECT_EQ(Play({"f2f3", "e7e5", "g2g4"}), PLAY_ON);
    EXPECT_EQ(game->PlayMove("d8h4"), PLAY_WHITE_MATED);
    EXPECT_EQ(game->ply, 4);

    game->NewGame(nullptr);
    EXPECT_EQ(Play({"e2e4", "f7f6", "d2d4", "g7g5", "d1h5"}), PLAY_BLACK_MATED);

    ASSERT_EQ(game->NewGame("7k/8/6Q1/8/8/8/8/K7 w - - 0 1"), 0);
    EXPECT_EQ(game->PlayMove("g6f7"), PLAY_STALEMATE);

    // The knight shuffle: the eighth half-move is the third occurrence of the initial position.
    game->NewGame(nullptr);
    EXPECT_EQ(Play({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}), PLAY_ON);
    EXPECT_EQ(game->PlayMove("f6g8"), PLAY_REPETITION);
    EXPECT_EQ(game->replist.Repetition(game->position.code), 3);

    // Illegal texts and moves into check leave everything as it was.
    game->NewGame("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
    const Position before = game->position;
    testing::internal::CaptureStdout();
    for (const char* bad : {"e2c3", "e2e4", "e1e3", "a1a2", "e1g1", "zz", "", "e2c3q"})
        EXPECT_EQ(game->PlayMove(bad), PLAY_ILLEGAL) << bad;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("- - - - - - - -"), std::string::npos);
    EXPECT_TRUE(game->position.SameState(before));
    EXPECT_EQ(game->ply, 0);
    EXPECT_EQ(game->replist.count, 1);
    EXPECT_EQ(game->PlayMove("e1d1"), PLAY_ON);
}

TEST_F(GameTest, OrderOfResults) {
    inout.mode = 2;
    // The hundredth quiet half-move is the fifty-move rule also when it repeats a position a third time.
    game->fifty = 92;
    EXPECT_EQ(Play({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}), PLAY_ON);
    EXPECT_EQ(game->fifty, 99);
    EXPECT_EQ(game->PlayMove("f6g8"), PLAY_FIFTY);
    // A checkmate on that move is a checkmate, and so is a stalemate.
    ASSERT_EQ(game->NewGame("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), 0);
    game->fifty = 99;
    EXPECT_EQ(game->PlayMove("a1a8"), PLAY_BLACK_MATED);
    ASSERT_EQ(game->NewGame("7k/8/6Q1/8/8/8/8/K7 w - - 0 1"), 0);
    game->fifty = 99;
    EXPECT_EQ(game->PlayMove("g6f7"), PLAY_STALEMATE);
    // Without either, the counter decides.
    ASSERT_EQ(game->NewGame("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), 0);
    game->fifty = 99;
    EXPECT_EQ(game->PlayMove("a1a7"), PLAY_FIFTY);
    // A set-up position starts the counter at its FEN's half-move clock (at most 99); the new game's
    // ply count starts at 0.
    const struct {
        const char* fen;
        int fifty;
    } clocks[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 90 60", 90},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 150 80", 99},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 0},
    };
    for (const auto& c : clocks) {
        ASSERT_EQ(game->NewGame(c.fen), 0);
        EXPECT_EQ(game->fifty, c.fifty) << c.fen;
        EXPECT_EQ(game->ply, 0);
    }
    ASSERT_EQ(game->NewGame("6k1/5ppp/8/8/8/8/8/R5K1 w - - 90 60"), 0);
    EXPECT_EQ(Play({"a1b1", "g8h8", "b1c1", "h8g8", "c1d1", "g8h8", "d1e1", "h8g8", "e1f1"}), PLAY_ON);
    EXPECT_EQ(game->PlayMove("g8h8"), PLAY_FIFTY);
}

TEST_F(GameTest, TestResign) {
    struct Case {
        int older, newer;
        int ply;
        const char* printed;
        bool resign;
    };
    const Case cases[] = {
        {-600, -800, 21, "fs=-600 ls=-800\n", true},
        {-700, -700, 21, "fs=-700 ls=-700\n", false},
        {-600, -700, 21, "fs=-600 ls=-700\n", false},  // worse by exactly 100 is not enough
        {-600, -701, 21, "fs=-600 ls=-701\n", true},
        {-500, -800, 21, "fs=-500 ls=-800\n", false},  // the older scores must be below -500
        {-600, -800, 20, "", false},                   // too early in the game
        {-600, -500, 21, "", false},                   // the last score is not bad enough
    };
    for (const Case& c : cases) {
        for (int i = 0; i < Game::MAX_GAME_PLY; ++i) game->scores[i] = 12345;  // never read
        for (int k = 2; k <= 20; k += 2) game->scores[c.ply - k] = k >= 12 ? c.older : c.newer;
        game->ply = c.ply;
        testing::internal::CaptureStdout();
        EXPECT_EQ(game->TestResign(), c.resign) << c.older << " " << c.newer;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
    // Averages are rounded toward zero.
    for (int k = 2; k <= 20; k += 2) game->scores[21 - k] = -601;
    game->scores[21 - 2] = -603;
    game->scores[21 - 12] = -604;
    testing::internal::CaptureStdout();
    game->TestResign();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fs=-601 ls=-601\n");
    game->ply = 0;
}

TEST_F(GameTest, ResignationInPlay) {
    const std::vector<std::string> walk = QuietWalk("7r/8/3k4/8/8/3K4/8/R7 w - - 0 1", 21);
    ASSERT_EQ(walk.size(), 21u);
    ASSERT_EQ(game->NewGame("7r/8/3k4/8/8/3K4/8/R7 w - - 0 1"), 0);
    for (int i = 0; i < Game::MAX_GAME_PLY; ++i) game->scores[i] = -900;
    // In force and analysis mode no test is made and nothing is printed.
    inout.mode = 2;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(game->PlayMove(walk[i].c_str()), PLAY_ON);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // In play, after the 21st half-move, the side to move (Black) resigns when its scores got worse.
    inout.mode = 0;
    for (int k = 2; k <= 10; k += 2) game->scores[21 - k] = -1200;
    testing::internal::CaptureStdout();
    EXPECT_EQ(game->PlayMove(walk[20].c_str()), PLAY_BLACK_RESIGNS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fs=-900 ls=-1200\n");
}

TEST_F(GameTest, UndoAndNewGame) {
    inout.mode = 2;
    const Position start = game->position;
    game->UndoLastMove();
    EXPECT_EQ(game->ply, 0);
    EXPECT_EQ(game->replist.count, 1);
    EXPECT_EQ(Play({"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "g8f6", "e1g1"}), PLAY_ON);
    EXPECT_EQ(game->fifty, 5);  // castling is no capture and no pawn move, but it ends the repetition list
    EXPECT_EQ(game->replist.count, 1);
    EXPECT_EQ(Play({"f8e7", "f1e1"}), PLAY_ON);
    EXPECT_EQ(game->fifty, 7);
    EXPECT_EQ(game->replist.count, 3);
    for (int i = 0; i < 9; ++i) game->UndoLastMove();
    EXPECT_EQ(game->ply, 0);
    EXPECT_EQ(game->fifty, 0);
    EXPECT_EQ(game->replist.count, 1);  // the starting position, as after a new game
    EXPECT_TRUE(game->position.SameState(start));

    // A rejected FEN keeps the game; an accepted one starts afresh.
    EXPECT_EQ(Play({"d2d4", "d7d5"}), PLAY_ON);
    const Position mid = game->position;
    EXPECT_EQ(game->NewGame("not a position"), -1);
    EXPECT_EQ(game->NewGame("8/8/8/8/8/8/8/8 w - -"), -1);
    EXPECT_TRUE(game->position.SameState(mid));
    EXPECT_EQ(game->ply, 2);
    EXPECT_EQ(game->NewGame(nullptr), 0);
    EXPECT_TRUE(game->position.SameState(start));
    EXPECT_EQ(game->ply, 0);
    EXPECT_EQ(game->replist.count, 1);
    EXPECT_EQ(game->replist.flags[0], 1);
}

TEST_F(GameTest, RecordCapacity) {
    inout.mode = 2;
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < Game::MAX_GAME_PLY; ++i) {
        const int r = game->PlayMove(shuffle[i % 4]);
        EXPECT_TRUE(r == PLAY_ON || r == PLAY_REPETITION || r == PLAY_FIFTY) << i << " " << r;
        EXPECT_LE(game->replist.count, Game::REPLIST_GAME_ROOM) << i;
        EXPECT_NE(game->replist.flags[0], 0);
    }
    EXPECT_EQ(game->ply, Game::MAX_GAME_PLY);
    const Position full = game->position;
    EXPECT_EQ(game->PlayMove("g1f3"), PLAY_RECORD_FULL);
    Move m = 0;
    game->position.StringLongToMove("g1f3", &m);
    EXPECT_EQ(game->PlayMove(m), PLAY_RECORD_FULL);
    EXPECT_TRUE(game->position.SameState(full));
    EXPECT_EQ(game->ply, Game::MAX_GAME_PLY);
    // A search position has room for the whole search path in the repetition list.
    EXPECT_LE(game->replist.count + MAX_PLY + 1, RepList::CAPACITY);
    game->UndoLastMove();
    EXPECT_EQ(game->PlayMove("f6g8"), PLAY_ON);
}

// The engine resigns only for itself. The resignation window holds losing scores at every ply, so the test
// would succeed after either side's move; it is made only when the engine's side is on move.
TEST_F(GameTest, ResignsOnlyForItself) {
    const char* fen = "7r/8/3k4/8/8/3K4/8/R7 w - - 0 1";
    const std::vector<std::string> walk = QuietWalk(fen, 22);
    ASSERT_EQ(walk.size(), 22u);
    for (const int engine : {WHITE, BLACK}) {
        ASSERT_EQ(game->NewGame(fen), 0);
        // Getting worse by 30 a ply: at ply 21 fs=-750 ls=-1050, at ply 22 fs=-780 ls=-1080.
        for (int i = 0; i < Game::MAX_GAME_PLY; ++i) game->scores[i] = -600 - 30 * i;
        inout.mode = 2;
        for (int i = 0; i < 20; ++i) ASSERT_EQ(game->PlayMove(walk[i].c_str()), PLAY_ON);
        inout.mode = 0;
        inout.engineSide = engine;
        // Half-move 21 leaves Black to move, half-move 22 White.
        testing::internal::CaptureStdout();
        EXPECT_EQ(game->PlayMove(walk[20].c_str()), engine == BLACK ? PLAY_BLACK_RESIGNS : PLAY_ON) << engine;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), engine == BLACK ? "fs=-750 ls=-1050\n" : "");
        testing::internal::CaptureStdout();
        EXPECT_EQ(game->PlayMove(walk[21].c_str()), engine == WHITE ? PLAY_WHITE_RESIGNS : PLAY_ON) << engine;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), engine == WHITE ? "fs=-780 ls=-1080\n" : "");
    }
}

namespace {

// The game's counters that a take-back must restore.
struct GameHistory {
    uint64_t code;
    int ply, fifty;
    std::vector<uint64_t> keys;
    std::vector<uint16_t> flags;
    bool operator==(const GameHistory&) const = default;
};

GameHistory History(const Game& g) {
    GameHistory h{g.position.code, g.ply, g.fifty, {}, {}};
    for (int i = 0; i < g.replist.count && i < RepList::CAPACITY; ++i) {
        h.keys.push_back(g.replist.keys[i]);
        h.flags.push_back(g.replist.flags[i]);
    }
    return h;
}

}  // namespace

// Every move of the real games, then a long knight shuffle that fills the repetition list, taken back one by
// one: the repetition list and the fifty-move counter come back exactly as they were before each move,
// across captures, pawn moves, castling and the game-ending results.
TEST_F(GameTest, UndoRestoresRepetitionListAndFiftyCounter) {
    inout.mode = 2;
    int plies = 0;
    for (const auto& moves : testutil::RealGames()) {
        game->NewGame(nullptr);
        std::vector<GameHistory> before;
        for (const auto& san : moves) {
            const Move m = testutil::SanToMove(game->position, san);
            if (m == NOMOVE) break;
            before.push_back(History(*game));
            ASSERT_GE(game->PlayMove(m), 0) << san;
        }
        plies += static_cast<int>(before.size());
        while (!before.empty()) {
            game->UndoLastMove();
            ASSERT_EQ(History(*game), before.back()) << "ply " << before.size();
            before.pop_back();
        }
    }
    EXPECT_GT(plies, 3000);
    ASSERT_EQ(game->NewGame("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 30 1"), 0);
    std::vector<GameHistory> before;
    before.push_back(History(*game));
    ASSERT_EQ(game->PlayMove("e1g1"), PLAY_ON);
    const char* const rookShuffle[4] = {"a8b8", "a1b1", "b8a8", "b1a1"};
    for (int i = 0; i < 600; ++i) {
        before.push_back(History(*game));
        ASSERT_GE(game->PlayMove(rookShuffle[i % 4]), 0) << i;
    }
    EXPECT_LT(game->replist.count, Game::REPLIST_GAME_ROOM);
    while (!before.empty()) {
        game->UndoLastMove();
        ASSERT_EQ(History(*game), before.back()) << "ply " << before.size();
        before.pop_back();
    }
}
