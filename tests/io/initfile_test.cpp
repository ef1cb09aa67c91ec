// The configuration file read into a settings object: every key, its limits, comments and bad values, and
// files that are no configuration file (devices, pipes, directories, huge files).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "io/engine_process.h"
#include "io/inout.h"

namespace {

struct Settings {
    int hashSize, pawnHashSize;
    unsigned long egtbCacheSize;
    int bookLearning, debug, minOut;
    std::string bookPath, egtbPath;
};

Settings Read(const std::string& content, int* result = nullptr) {
    TempDir dir;
    dir.Write("kelvane.ini", content);
    InOut io;
    testing::internal::CaptureStdout();
    const int r = io.ParseInitFile((dir.path() + "/kelvane.ini").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    if (result) *result = r;
    return {io.hashSize, io.pawnHashSize, io.egtbCacheSize, io.bookLearning, io.debug, io.minOut,
            io.bookPath, io.egtbPath};
}

}  // namespace

TEST(ConfigFileTest, Defaults) {
    InOut io;
    testing::internal::CaptureStdout();
    EXPECT_EQ(io.ParseInitFile("/nonexistent/kelvane.ini"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No configuration file!\n");
    EXPECT_EQ(io.hashSize, 32);
    EXPECT_EQ(io.pawnHashSize, 2);
    EXPECT_EQ(io.egtbCacheSize, 8u);
    EXPECT_EQ(io.bookLearning, 1);
    EXPECT_EQ(io.debug, 0);
    EXPECT_EQ(io.minOut, 4);
    EXPECT_EQ(io.bookPath[0], 0);
    EXPECT_EQ(io.egtbPath[0], 0);
    EXPECT_EQ(io.timeLeft, 60000);
    EXPECT_EQ(io.maxDepth, 64);
    EXPECT_EQ(io.engineSide, 1);
    int r = 1;
    Read("", &r);
    EXPECT_EQ(r, 0);
}

TEST(ConfigFileTest, Limits) {
    struct Case {
        const char* line;
        int hashSize, pawnHashSize;
    };
    const Case cases[] = {
        {"HASH_SIZE 1000", 256, 2}, {"HASH_SIZE 2", 4, 2},       {"HASH_SIZE -1", 256, 2},    {"HASH_SIZE 4", 4, 2},
        {"HASH_SIZE 256", 256, 2},  {"HASH_SIZE 64abc", 64, 2},  {"HASH_SIZE abc", 32, 2},    {"HASH_SIZE", 32, 2},
        {"# HASH_SIZE 64", 32, 2},  {"#HASH_SIZE 64", 32, 2},    {"hash_size 64", 32, 2},     {"PAWN_HASH_SIZE 0", 32, 1},
        {"PAWN_HASH_SIZE 9", 32, 4}, {"PAWN_HASH_SIZE -1", 32, 4}, {"PAWN_HASH_SIZE 3", 32, 3},
        {"HASH_SIZE 99999999999999999999999", 256, 2},
    };
    for (const Case& c : cases) {
        const Settings s = Read(std::string(c.line) + "\n");
        EXPECT_EQ(s.hashSize, c.hashSize) << c.line;
        EXPECT_EQ(s.pawnHashSize, c.pawnHashSize) << c.line;
    }
    // A later line overrides an earlier one; words after the value are ignored.
    EXPECT_EQ(Read("HASH_SIZE 64\nHASH_SIZE 8 more words\n").hashSize, 8);
}

TEST(ConfigFileTest, OtherKeys) {
    Settings s = Read("BOOK_PATH my book.bin\nEGTB_PATH /tb/dir\nEGTB_CACHE_SIZE 64\nDEBUG 1\nBOOKLEARNING 2\nMINOUT 7\n");
    EXPECT_EQ(s.bookPath, "my");
    EXPECT_EQ(s.egtbPath, "/tb/dir");
    EXPECT_EQ(s.egtbCacheSize, 64u);
    EXPECT_EQ(s.debug, 1);
    EXPECT_EQ(s.bookLearning, 0);
    EXPECT_EQ(s.minOut, 7);
    s = Read("DEBUG yes\nBOOKLEARNING 1\nMINOUT x\nEGTB_CACHE_SIZE x\n");
    EXPECT_EQ(s.debug, 0);
    EXPECT_EQ(s.bookLearning, 1);
    EXPECT_EQ(s.minOut, 4);
    EXPECT_EQ(s.egtbCacheSize, 8u);
    s = Read("MINOUT -3\nBOOKLEARNING\n");
    EXPECT_EQ(s.minOut, -3);
    EXPECT_EQ(s.bookLearning, 1);
    // Lines longer than the line buffer, binary junk and a missing final newline do no harm.
    s = Read(std::string(10000, 'x') + "\n\x01\xff\xfe junk\nHASH_SIZE 16");
    EXPECT_EQ(s.hashSize, 16);
    const std::string longPath(5000, 'p');
    s = Read("BOOK_PATH " + longPath + "\nEGTB_PATH /ok\n");
    EXPECT_LT(s.bookPath.size(), 4096u);
    EXPECT_EQ(s.egtbPath, "/ok");
}

// Hostile files. The rest of a line longer than the line buffer is skipped, never read as a line of its own
// (so a long comment cannot set a key); only regular files are read, at most MAX_CONFIG_BYTES of one.
TEST(ConfigFileTest, HostileFiles) {
    const std::string filler(4093, 'x');
    Settings s = Read("# " + filler + "HASH_SIZE 64\nPAWN_HASH_SIZE 3\n");
    EXPECT_EQ(s.hashSize, 32);
    EXPECT_EQ(s.pawnHashSize, 3);
    s = Read("# " + filler + filler + filler + "HASH_SIZE 64\nHASH_SIZE 8\n");
    EXPECT_EQ(s.hashSize, 8);
    // A line cut at the buffer still counts with its first 4095 characters.
    s = Read("HASH_SIZE 16 " + filler + "HASH_SIZE 64\n");
    EXPECT_EQ(s.hashSize, 16);

    TempDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string targets[] = {"/dev/zero", "/dev/null", dir.path(), fifo, "/nonexistent"};
    int i = 0;
    for (const std::string& target : targets) {
        const std::string link = dir.path() + "/link" + std::to_string(i++) + ".ini";
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        InOut io;
        testing::internal::CaptureStdout();
        EXPECT_EQ(io.ParseInitFile(link.c_str()), -1) << target;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "No configuration file!\n") << target;
        EXPECT_EQ(io.ReadInitFile(target.c_str()), -1) << target;
    }

    // A huge regular file: the first lines count, the rest is not read, and one line says so.
    std::string big = "HASH_SIZE 16\n";
    while (big.size() <= static_cast<size_t>(InOut::MAX_CONFIG_BYTES)) big += "# " + filler.substr(0, 1000) + "\n";
    big += "HASH_SIZE 64\n";
    dir.Write("big.ini", big);
    InOut io;
    testing::internal::CaptureStdout();
    EXPECT_EQ(io.ParseInitFile((dir.path() + "/big.ini").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Configuration file " + dir.path() + "/big.ini: only the first 1048576 bytes read\n");
    EXPECT_EQ(io.hashSize, 16);
}
