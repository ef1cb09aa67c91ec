// The configuration file read into a settings object: every key, its limits, comments and bad values, and
// files that are no configuration file (devices, pipes, directories, huge files).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "io/engine_process.h"
#include "io/inout.h"

namespace {

struct Settings {
    int hashSize, pawnHashSize;
    unsigned long egtbCacheSize;
    int bookLearning, debug, minOut;
    std::string bookPath, egtbPath;
    // What reading printed, with the file's folder written as DIR.
    std::string output;
};

Settings Read(const std::string& content, int* result = nullptr) {
    TempDir dir;
    dir.Write("kelvane.ini", content);
    InOut io;
    testing::internal::CaptureStdout();
    const int r = io.ParseInitFile((dir.path() + "/kelvane.ini").c_str());
    std::string out = testing::internal::GetCapturedStdout();
    if (result) *result = r;
    auto withDir = [&](std::string text) {
        for (size_t at; (at = text.find(dir.path())) != std::string::npos;) text.replace(at, dir.path().size(), "DIR");
        return text;
    };
    return {io.hashSize, io.pawnHashSize, io.egtbCacheSize, io.bookLearning, io.debug, io.minOut,
            withDir(io.bookPath), withDir(io.egtbPath), withDir(out)};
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
    // One range per setting (the same as UCI's setoption and xboard's memory use); a value cut to it, a value
    // that is no number and an unknown key each say so in one comment line.
    struct Case {
        const char* line;
        int hashSize, pawnHashSize;
        const char* output;
    };
    const Case cases[] = {
        {"HASH_SIZE 1000", 1000, 2, ""},
        {"HASH_SIZE 2000", 1024, 2, "# HASH_SIZE 2000 is out of range 1 to 1024: 1024 used\n"},
        {"HASH_SIZE 2", 2, 2, ""},
        {"HASH_SIZE 0", 1, 2, "# HASH_SIZE 0 is out of range 1 to 1024: 1 used\n"},
        {"HASH_SIZE -1", 1, 2, "# HASH_SIZE -1 is out of range 1 to 1024: 1 used\n"},
        {"HASH_SIZE 1024", 1024, 2, ""},
        {"HASH_SIZE 64abc", 64, 2, ""},
        {"HASH_SIZE abc", 32, 2, "# HASH_SIZE needs a number of megabytes\n"},
        {"HASH_SIZE", 32, 2, ""},
        {"# HASH_SIZE 64", 32, 2, ""},
        {"#HASH_SIZE 64", 32, 2, ""},
        {"hash_size 64", 32, 2, "# DIR/kelvane.ini: unknown key hash_size, line skipped\n"},
        {"PAWN_HASH_SIZE 0", 32, 1, "# PAWN_HASH_SIZE 0 is out of range 1 to 4: 1 used\n"},
        {"PAWN_HASH_SIZE 9", 32, 4, "# PAWN_HASH_SIZE 9 is out of range 1 to 4: 4 used\n"},
        {"PAWN_HASH_SIZE -1", 32, 1, "# PAWN_HASH_SIZE -1 is out of range 1 to 4: 1 used\n"},
        {"PAWN_HASH_SIZE 3", 32, 3, ""},
        {"HASH_SIZE 99999999999999999999999", 1024, 2,
         "# HASH_SIZE 1000000000000 is out of range 1 to 1024: 1024 used\n"},
    };
    for (const Case& c : cases) {
        const Settings s = Read(std::string(c.line) + "\n");
        EXPECT_EQ(s.hashSize, c.hashSize) << c.line;
        EXPECT_EQ(s.pawnHashSize, c.pawnHashSize) << c.line;
        EXPECT_EQ(s.output, c.output) << c.line;
    }
    // A later line overrides an earlier one; words after the value are ignored.
    EXPECT_EQ(Read("HASH_SIZE 64\nHASH_SIZE 8 more words\n").hashSize, 8);
}

TEST(ConfigFileTest, OtherKeys) {
    // A relative path is read from the configuration file's folder.
    Settings s = Read("BOOK_PATH my book.bin\nEGTB_PATH /tb/dir\nEGTB_CACHE_SIZE 64\nDEBUG 1\nBOOKLEARNING 2\nMINOUT 7\n");
    EXPECT_EQ(s.bookPath, "DIR/my");
    EXPECT_EQ(s.egtbPath, "/tb/dir");
    EXPECT_EQ(s.egtbCacheSize, 64u);
    EXPECT_EQ(s.debug, 1);
    EXPECT_EQ(s.bookLearning, 0);
    EXPECT_EQ(s.minOut, 7);
    EXPECT_EQ(s.output, "# BOOKLEARNING takes 1 or 0: 2 is read as 0\n");
    s = Read("DEBUG yes\nBOOKLEARNING 1\nMINOUT x\nEGTB_CACHE_SIZE x\n");
    EXPECT_EQ(s.debug, 0);
    EXPECT_EQ(s.bookLearning, 1);
    EXPECT_EQ(s.minOut, 4);
    EXPECT_EQ(s.egtbCacheSize, 8u);
    EXPECT_EQ(s.output, "# DEBUG takes 1 or 0: yes is read as 0\n# MINOUT needs a number\n"
                        "# EGTB_CACHE_SIZE needs a number of megabytes\n");
    s = Read("MINOUT -3\nBOOKLEARNING\nEGTB_CACHE_SIZE 0\nDEBUG true\n");
    EXPECT_EQ(s.minOut, 0);
    EXPECT_EQ(s.bookLearning, 1);
    EXPECT_EQ(s.egtbCacheSize, 1u);
    EXPECT_EQ(s.debug, 1);
    EXPECT_EQ(s.output,
              "# MINOUT -3 is out of range 0 to 64: 0 used\n# EGTB_CACHE_SIZE 0 is out of range 1 to 1024: 1 used\n");
    // "~/" is the home folder; a relative folder is read from the file's folder too.
    const char* home = std::getenv("HOME");
    s = Read("BOOK_PATH ~/b.bin\nEGTB_PATH ../tb\n");
    if (home && home[0]) {
        EXPECT_EQ(s.bookPath, std::string(home) + "/b.bin");
    }
    EXPECT_EQ(s.egtbPath, "DIR/../tb");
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
