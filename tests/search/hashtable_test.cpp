// The transposition table: empty after reset, the age blocks, the replacement rules (one slot, and the pair
// while helpers search), the slot index of the 4 MB (remainder) and 64 MB (mask) sizes, and a table whose
// storage could not be allocated.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "search_fixture.h"

namespace {

class TableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::internal::CaptureStdout();
        small = new HashTable(4);
        printed = testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite() {
        delete small;
        small = nullptr;
    }
    void SetUp() override { small->ResetHash(); }
    static HashTable* small;
    static std::string printed;
};
HashTable* TableTest::small = nullptr;
std::string TableTest::printed;

}  // namespace

TEST_F(TableTest, ConstructorReportsTheEntryCountAndStartsEmpty) {
    EXPECT_EQ(printed, "Hash entries = 262144\n");
    EXPECT_EQ(small->count, 262144u);
    std::mt19937 rng(7);
    for (int i = 0; i < 10000; ++i) {
        const uint32_t lo = rng(), hi = rng();
        EXPECT_EQ(small->GetPosition(lo, hi, rng() & 1023), nullptr);
    }
    // A stored entry is gone after a reset.
    small->AddPosition(5, 6, 3, 10, 0x1234, HASH_EXACT, 0);
    ASSERT_NE(small->GetPosition(5, 6, 0), nullptr);
    small->ResetHash();
    EXPECT_EQ(small->GetPosition(5, 6, 0), nullptr);
}

TEST_F(TableTest, EntryFieldsRoundTrip) {
    small->AddPosition(0xdeadbeef, 0x01234567, 17, -99990, 0x2c07, HASH_LOWER, 100);
    HashEntry* e = small->GetPosition(0xdeadbeef, 0x01234567, 100);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->info, (0x2c07u << 16) | (17u << 10) | (100u & 0x3f8) | HASH_LOWER);
    EXPECT_EQ(EntryMove(e), 0x2c07);
    EXPECT_EQ(EntryDepth(e), 17);
    EXPECT_EQ(EntryType(e), HASH_LOWER);
    EXPECT_EQ(e->score, -99990);  // mate scores are stored as they are
    small->AddPosition(1, 2, 0, 0, NOMOVE, HASH_UPPER, 0);
    e = small->GetPosition(1, 2, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EntryMove(e), NOMOVE);
    EXPECT_EQ(e->info >> 16, 255u);
}

TEST_F(TableTest, AgeSelectsEightPlyBlocks) {
    small->AddPosition(77, 88, 4, 5, 0x0100, HASH_EXACT, 40);
    for (int age = 40; age < 48; ++age) EXPECT_NE(small->GetPosition(77, 88, age), nullptr) << age;
    EXPECT_EQ(small->GetPosition(77, 88, 39), nullptr);
    EXPECT_EQ(small->GetPosition(77, 88, 48), nullptr);
    EXPECT_NE(small->GetPosition(77, 88, 40 + 1024), nullptr);  // the age comes round after 1024 plies
    // The key must match in both words.
    EXPECT_EQ(small->GetPosition(77, 89, 40), nullptr);
    EXPECT_EQ(small->GetPosition(77 + 262144, 88, 40), nullptr);
}

TEST_F(TableTest, ReplacementRule) {
    // The same position: a shallower store changes nothing, an equal or deeper one overwrites everything.
    small->AddPosition(1000, 1, 6, 50, 0x0203, HASH_LOWER, 8);
    small->AddPosition(1000, 1, 5, -7, 0x0405, HASH_EXACT, 8);
    HashEntry* e = small->GetPosition(1000, 1, 8);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 50);
    EXPECT_EQ(EntryDepth(e), 6);
    EXPECT_EQ(EntryMove(e), 0x0203);
    small->AddPosition(1000, 1, 6, -7, 0x0405, HASH_UPPER, 16);
    EXPECT_EQ(small->GetPosition(1000, 1, 8), nullptr);
    e = small->GetPosition(1000, 1, 16);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, -7);
    EXPECT_EQ(EntryType(e), HASH_UPPER);
    EXPECT_EQ(EntryMove(e), 0x0405);
    // A deeper entry of an older age still blocks a shallower store of the same position.
    small->AddPosition(1000, 1, 2, 99, 0x0607, HASH_EXACT, 24);
    EXPECT_EQ(small->GetPosition(1000, 1, 24), nullptr);
    EXPECT_NE(small->GetPosition(1000, 1, 16), nullptr);
    // Another position on the same slot always replaces, however deep the old entry.
    small->AddPosition(1000, 1, 63, 1, 0x0809, HASH_EXACT, 16);
    small->AddPosition(1000 + 262144, 1, 0, 2, 0x0a0b, HASH_UPPER, 16);
    EXPECT_EQ(small->GetPosition(1000, 1, 16), nullptr);
    e = small->GetPosition(1000 + 262144, 1, 16);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 2);
    // So does a position differing only in the high word.
    small->AddPosition(1000, 2, 0, 3, 0x0c0d, HASH_LOWER, 16);
    EXPECT_EQ(small->GetPosition(1000 + 262144, 1, 16), nullptr);
    EXPECT_NE(small->GetPosition(1000, 2, 16), nullptr);
}

TEST_F(TableTest, SharedSearchKeepsTheDeeperEntryOfThePair) {
    // While helpers search, slot 1000 and its neighbour 1001 form a pair: a store of another position
    // replaces the shallower or older entry of the two, so the deep entry stays.
    const uint32_t a = 1000, b = 1000 + 262144, c = 1000 + 2 * 262144;
    small->sharedSearch = true;
    small->AddPosition(a, 1, 8, 11, 0x0102, HASH_EXACT, 16);
    small->AddPosition(b, 1, 0, 22, 0x0304, HASH_UPPER, 16);
    ASSERT_NE(small->GetPosition(a, 1, 16), nullptr);
    HashEntry* e = small->GetPosition(b, 1, 16);
    ASSERT_EQ(e, &small->entries[1001]);
    EXPECT_EQ(e->score, 22);
    small->AddPosition(c, 1, 2, 33, 0x0506, HASH_LOWER, 16);
    EXPECT_NE(small->GetPosition(a, 1, 16), nullptr);
    EXPECT_EQ(small->GetPosition(b, 1, 16), nullptr);
    ASSERT_EQ(small->GetPosition(c, 1, 16), &small->entries[1001]);
    // The position's own entry in the neighbour is updated there (a shallower store still changes nothing).
    small->AddPosition(c, 1, 1, 44, 0x0708, HASH_LOWER, 16);
    small->AddPosition(c, 1, 3, 55, 0x0708, HASH_LOWER, 16);
    e = small->GetPosition(c, 1, 16);
    ASSERT_EQ(e, &small->entries[1001]);
    EXPECT_EQ(e->score, 55);
    EXPECT_NE(small->GetPosition(a, 1, 16), nullptr);
    // An entry of an older search gives way, however deep.
    small->AddPosition(b, 1, 0, 66, 0x090a, HASH_UPPER, 24);
    EXPECT_EQ(small->GetPosition(a, 1, 16), nullptr);
    ASSERT_EQ(small->GetPosition(b, 1, 24), &small->entries[1000]);
    // The position's own deeper entry of an older search, which no probe finds, gives way to a shallower
    // store, in either slot of the pair.
    small->AddPosition(c, 1, 1, 88, 0x0708, HASH_LOWER, 24);
    e = small->GetPosition(c, 1, 24);
    ASSERT_EQ(e, &small->entries[1001]);
    EXPECT_EQ(e->score, 88);
    const uint32_t d = 2000;
    small->AddPosition(d, 1, 9, 1, 0x0102, HASH_EXACT, 16);
    small->AddPosition(d, 1, 2, 2, 0x0102, HASH_EXACT, 24);
    ASSERT_EQ(small->GetPosition(d, 1, 24), &small->entries[2000]);
    // One thread probes its own slot only, and replaces as always (an older deeper entry of the position
    // stays).
    small->sharedSearch = false;
    small->AddPosition(d, 1, 9, 1, 0x0102, HASH_EXACT, 32);
    small->AddPosition(d, 1, 2, 2, 0x0102, HASH_EXACT, 40);
    EXPECT_EQ(small->GetPosition(d, 1, 40), nullptr);
    EXPECT_EQ(small->GetPosition(c, 1, 16), nullptr);
    small->AddPosition(c, 1, 0, 77, 0x0b0c, HASH_UPPER, 24);
    EXPECT_EQ(small->GetPosition(b, 1, 24), nullptr);
    ASSERT_EQ(small->GetPosition(c, 1, 24), &small->entries[1000]);
}

TEST(TableSizes, RemainderAndMaskGiveTheSameSlot) {
    testing::internal::CaptureStdout();
    HashTable big(64);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(big.entries, nullptr);
    EXPECT_EQ(out, "Hash entries = 4194304\n");
    EXPECT_EQ(big.count, 4194304u);
    testing::internal::CaptureStdout();
    HashTable odd(5);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(odd.count, 327680u);
    testing::internal::CaptureStdout();
    HashTable bench(32);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bench.count, 2097152u);
    std::mt19937 rng(11);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t k = rng();
        EXPECT_EQ(big.Index(k), k % 4194304u);
        EXPECT_EQ(odd.Index(k), k % 327680u);
        EXPECT_EQ(bench.Index(k), k % 2097152u);
    }
    // Keys 4194304 apart share a slot in the big table and replace each other.
    big.AddPosition(123, 9, 10, 1, 0x0100, HASH_EXACT, 0);
    big.AddPosition(123 + 4194304, 9, 0, 2, 0x0100, HASH_EXACT, 0);
    EXPECT_EQ(big.GetPosition(123, 9, 0), nullptr);
    EXPECT_EQ(&big.entries[123], big.GetPosition(123 + 4194304, 9, 0));
    // In the 5 MB table the remainder decides: keys 327680 apart collide, 4194304 apart do not.
    odd.AddPosition(50, 9, 1, 1, 0x0100, HASH_EXACT, 0);
    odd.AddPosition(50 + 4194304, 9, 1, 1, 0x0100, HASH_EXACT, 0);
    EXPECT_NE(odd.GetPosition(50, 9, 0), nullptr);
    odd.AddPosition(50 + 327680, 9, 1, 1, 0x0100, HASH_EXACT, 0);
    EXPECT_EQ(odd.GetPosition(50, 9, 0), nullptr);
}

// Without storage the table misses every probe and ignores every store, and a search still runs.
TEST_F(SearchTest, SearchRunsWithoutTableStorage) {
    HashEntry* saved = hashTable->entries;
    const uint32_t savedCount = hashTable->count;
    hashTable->entries = nullptr;
    hashTable->count = 0;
    hashTable->AddPosition(1, 2, 3, 4, 0x0100, HASH_EXACT, 0);
    EXPECT_EQ(hashTable->GetPosition(1, 2, 0), nullptr);
    hashTable->ResetHash();
    Setup("4k3/2q1n3/1R2Q3/r1p3B1/P2P4/2P1p3/5PPP/6K1 w - -");
    Think(5);
    EXPECT_EQ(tree->bestScore, MATE_SCORE - 3);
    EXPECT_EQ(Text(tree->bestMove), "b6b8");
    hashTable->entries = saved;
    hashTable->count = savedCount;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

// Address space in use by this process, in bytes.
size_t AddressSpaceInUse() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    size_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmSize: %zu kB", &kb) == 1) break;
    std::fclose(f);
    return kb * 1024;
}

struct Allocation {
    bool childOk = false;
    std::string out, err;
};

// Creates a table of the given size in a child process whose address space may grow by only headroom
// bytes; returns what the child printed and whether the table was as expected (storage or none).
Allocation AllocateCapped(int megabytes, size_t headroom, uint32_t expectedCount) {
    fflush(stdout);
    fflush(stderr);
    int outPipe[2], errPipe[2];
    Allocation a;
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return a;
    const pid_t child = fork();
    if (child < 0) return a;
    if (child == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        const size_t cap = AddressSpaceInUse() + headroom;
        rlimit limit{cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        InitBitBoards();
        HashTable table(megabytes);
        table.AddPosition(1, 2, 3, 4, 0x0100, HASH_EXACT, 0);
        const bool stored = table.GetPosition(1, 2, 0) != nullptr;
        const bool ok = table.count == expectedCount && (expectedCount == 0) == (table.entries == nullptr) &&
                        stored == (expectedCount != 0);
        fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    char buf[256];
    ssize_t n;
    while ((n = read(outPipe[0], buf, sizeof buf)) > 0) a.out.append(buf, static_cast<size_t>(n));
    while ((n = read(errPipe[0], buf, sizeof buf)) > 0) a.err.append(buf, static_cast<size_t>(n));
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    a.childOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return a;
}

}  // namespace

// Real allocation failures, in a child process whose address space is capped. A size that cannot be had is
// halved until one can, and the size used is said; when not even the smallest can be had, the failure goes
// to the system-error printer, nothing is printed on standard output, and the engine plays on without the
// table.
TEST(TableAllocation, SmallerSizesThenNone) {
    const Allocation reduced = AllocateCapped(256, 100u << 20, 64u * 65536u);
    EXPECT_TRUE(reduced.childOk);
    EXPECT_EQ(reduced.out, "Hash table of 256 MB not available, 64 MB used\nHash entries = 4194304\n");
    EXPECT_EQ(reduced.err, "");
    const Allocation asked = AllocateCapped(8, 100u << 20, 8u * 65536u);
    EXPECT_TRUE(asked.childOk);
    EXPECT_EQ(asked.out, "Hash entries = 524288\n");
    const Allocation none = AllocateCapped(32, 1u << 20, 0);
    EXPECT_TRUE(none.childOk);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err.rfind("Out of memory error: ", 0), 0u) << none.err;
}
#endif

// A slot whose words come from two stores (as when two threads write it at once) is no hit; each store's
// own words are.
TEST_F(TableTest, SlotMixedFromTwoStoresIsNoHit) {
    small->AddPosition(777, 0xabcdef01, 5, 120, 0x0c1c, HASH_EXACT, 16);
    HashEntry* e = &small->entries[small->Index(777)];
    const HashEntry older = *e;
    small->AddPosition(777, 0xabcdef01, 9, -40, 0x0d2d, HASH_LOWER, 16);
    const HashEntry newer = *e;
    HashEntry found;
    const struct {
        uint32_t info;
        int32_t score;
        bool hit;
    } mixes[] = {{newer.info, newer.score, true}, {older.info, older.score, false}, {newer.info, older.score, false},
                 {older.info, newer.score, false}};
    for (const auto& m : mixes) {
        e->info = m.info;
        e->score = m.score;
        EXPECT_EQ(small->GetPosition(777, 0xabcdef01, 16, found) != nullptr, m.hit) << m.info << " " << m.score;
    }
    // The older store with its own check word is a hit again, with its own score and depth.
    *e = older;
    ASSERT_NE(small->GetPosition(777, 0xabcdef01, 16, found), nullptr);
    EXPECT_EQ(found.score, 120);
    EXPECT_EQ(EntryDepth(&found), 5);
}

// Four threads store and probe the same few slots at once: every hit gives the depth, score and move that
// were stored together for its key, never words of another store.
TEST(ThreadedHashTableTest, ConcurrentStoresNeverGiveATornHit) {
    testing::internal::CaptureStdout();
    HashTable table(4, false);
    testing::internal::GetCapturedStdout();
    // 64 keys in 4 slots (the same low halves, spread high halves), each stored with its own depth, score
    // and move. Mixing words of two of them never passes the check for any of them (checked for these keys).
    auto high = [](uint32_t k) { return 0x9E3779B9u * (k + 1); };
    auto score = [](uint32_t k) { return static_cast<int>(k) * 37 - 1000; };
    auto depth = [](uint32_t k) { return k % 60; };
    auto move = [](uint32_t k) { return static_cast<Move>(k * 3 + 1); };
    std::atomic<int> bad{0}, hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(100 + t);
            HashEntry found;
            for (int i = 0; i < 40000; ++i) {
                const uint32_t low = rng() % 4, k = rng() % 64;
                if (rng() % 2) {
                    table.AddPosition(low, high(k), depth(k), score(k), move(k), HASH_EXACT, 0);
                } else if (table.GetPosition(low, high(k), 0, found)) {
                    ++hits;
                    if (found.score != score(k) || static_cast<uint32_t>(EntryDepth(&found)) != depth(k) ||
                        EntryMove(&found) != move(k))
                        ++bad;
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(hits.load(), 0);
}
