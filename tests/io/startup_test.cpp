// Start-up transcripts: the announced lines in order, with and without a configuration file, and the
// limits the configuration file puts on the table sizes (seen through the tables' own entry counts), and
// where the configuration file is found.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/chess_util.h"
#include "io/engine_process.h"

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The start-up lines; the two feature lines just before "feature done=1" are checked and left out.
std::vector<std::string> Startup(const std::string* ini, std::vector<std::string> extraFiles = {},
                                 std::string* features = nullptr) {
    TempDir dir;
    if (ini) dir.Write("kelvane.ini", *ini);
    for (const std::string& f : extraFiles) dir.Write(f, testutil::EmptyBookRoot());
    EngineProcess engine(dir.path());
    std::vector<std::string> lines;
    EXPECT_TRUE(engine.ReadStartup(lines));
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitExit(), 0);
    if (lines.size() < 4) return lines;
    const size_t n = lines.size();
    EXPECT_EQ(lines[n - 3], EngineProcess::kFeatureLine);
    EXPECT_TRUE(StartsWith(lines[n - 2], "feature ping=1 ")) << lines[n - 2];
    if (features) *features = lines[n - 2];
    lines.erase(lines.end() - 3, lines.end() - 1);
    return lines;
}

std::vector<std::string> Startup(const std::string& ini) { return Startup(&ini); }

}  // namespace

TEST(StartupTest, WithoutConfigurationFile) {
    const std::vector<std::string> lines = Startup(nullptr);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "feature done=0");
    EXPECT_EQ(lines[1], "No configuration file!");
    EXPECT_TRUE(StartsWith(lines[2], "Hash entries = ")) << lines[2];
    EXPECT_TRUE(StartsWith(lines[3], "Pawn Hash entries = ")) << lines[3];
    EXPECT_EQ(lines[4], "feature done=1");
    // The defaults are 32 MB and 2 MB.
    const std::vector<std::string> explicitDefaults = Startup("HASH_SIZE 32\nPAWN_HASH_SIZE 2\n");
    ASSERT_EQ(explicitDefaults.size(), 4u);
    EXPECT_EQ(explicitDefaults[1], lines[2]);
    EXPECT_EQ(explicitDefaults[2], lines[3]);
}

TEST(StartupTest, ConfigurationLimits) {
    // A value cut to its range, and an unknown key, say so in one comment line after "feature done=0".
    struct Case {
        const char* ini;
        const char* equivalent;
        const char* note;
    };
    const Case cases[] = {
        {"HASH_SIZE 1000\n", "HASH_SIZE 1000\n", nullptr},
        {"HASH_SIZE 2000\n", "HASH_SIZE 1024\n", "# HASH_SIZE 2000 is out of range 1 to 1024: 1024 used"},
        {"HASH_SIZE 0\n", "HASH_SIZE 1\n", "# HASH_SIZE 0 is out of range 1 to 1024: 1 used"},
        {"HASH_SIZE -1\n", "HASH_SIZE 1\n", "# HASH_SIZE -1 is out of range 1 to 1024: 1 used"},
        {"HASH_SIZE 99999999999999999999\n", "HASH_SIZE 1024\n",
         "# HASH_SIZE 1000000000000 is out of range 1 to 1024: 1024 used"},
        {"HASH_SIZE 8MB\n", "HASH_SIZE 8\n", nullptr},
        {"PAWN_HASH_SIZE 0\n", "PAWN_HASH_SIZE 1\n", "# PAWN_HASH_SIZE 0 is out of range 1 to 4: 1 used"},
        {"PAWN_HASH_SIZE 9\n", "PAWN_HASH_SIZE 4\n", "# PAWN_HASH_SIZE 9 is out of range 1 to 4: 4 used"},
        {"PAWN_HASH_SIZE -3\n", "PAWN_HASH_SIZE 1\n", "# PAWN_HASH_SIZE -3 is out of range 1 to 4: 1 used"},
        {"# HASH_SIZE 64\n", "", nullptr},
        {"#HASH_SIZE 64\n", "", nullptr},
        {"HASH_SIZE\n", "", nullptr},
        {"hash_size 64\n", "", "# kelvane.ini: unknown key hash_size, line skipped"},
        {"HASH_SIZE 64\nHASH_SIZE 8\n", "HASH_SIZE 8\n", nullptr},
        {"  HASH_SIZE   16   trailing words\n", "HASH_SIZE 16\n", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> a = Startup(c.ini);
        const std::vector<std::string> b = Startup(c.equivalent);
        if (c.note) {
            ASSERT_GE(a.size(), 2u) << c.ini;
            EXPECT_EQ(a[1], c.note) << c.ini;
            a.erase(a.begin() + 1);
        }
        EXPECT_EQ(a, b) << c.ini;
        ASSERT_EQ(a.size(), 4u) << c.ini;
    }
    // The limits are real limits: the smallest and the largest table differ.
    EXPECT_NE(Startup("HASH_SIZE 1\n")[1], Startup("HASH_SIZE 256\n")[1]);
    EXPECT_NE(Startup("PAWN_HASH_SIZE 1\n")[2], Startup("PAWN_HASH_SIZE 4\n")[2]);
}

TEST(StartupTest, BookPath) {
    std::vector<std::string> lines = Startup("BOOK_PATH /nonexistent/dir/book.bin\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Can't open book file /nonexistent/dir/book.bin");
    EXPECT_EQ(lines[4], "feature done=1");

    // The value is one word.
    lines = Startup("BOOK_PATH my book.bin\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Can't open book file my");

    const std::string ini = "BOOK_PATH small.bin\n";
    lines = Startup(&ini, {"small.bin"});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Book small.bin opened");
    EXPECT_EQ(lines[4], "feature done=1");
}

// A GUI reads the features up to "feature done=1": they come before it, after the start-up lines, and
// declare what the engine supports with the settings of the configuration file as the options' values.
TEST(StartupTest, FeaturesBeforeTheEndOfInitialisation) {
    std::string features;
    Startup(nullptr, {}, &features);
    EXPECT_EQ(features,
              "feature ping=1 sigint=0 sigterm=0 memory=1 smp=1 nps=1 egt=\"gaviota\" variants=\"normal\" option=\"Book_File -file \" "
              "option=\"Book_File_2 -file \" "
              "option=\"Book_Learning -check 1\" option=\"Minimum_Output_Depth -spin 4 0 64\" "
              "option=\"Tablebase_Path -path \" option=\"Tablebase_Cache_MB -spin 8 1 1024\" "
              "option=\"Limit_Strength -check 0\" option=\"Elo -spin 2000 1000 2000\" option=\"MultiPV -spin 1 1 64\"");
    const std::string ini = "BOOK_PATH b.bin\nBOOKLEARNING 0\nEGTB_CACHE_SIZE 16\nMINOUT 2\n";
    Startup(&ini, {"b.bin"}, &features);
    for (const char* option :
         {"option=\"Book_File -file b.bin\"", "option=\"Book_Learning -check 0\"",
          "option=\"Tablebase_Cache_MB -spin 16 1 1024\"", "option=\"Minimum_Output_Depth -spin 2 0 64\""})
        EXPECT_NE(features.find(option), std::string::npos) << option << " in " << features;
}

TEST(StartupTest, QuitAndEndOfInput) {
    TempDir dir;
    {
        // Only the line made of quit and its newline ends the loop; the others are not commands.
        EngineProcess engine(dir.path());
        std::vector<std::string> lines;
        ASSERT_TRUE(engine.ReadStartup(lines));
        engine.Send("quit now\nquit \n");
        EXPECT_EQ(engine.Sync(), std::vector<std::string>(2, "Error (unknown command): quit"));
        engine.Send("quit\nxboard\n");
        EXPECT_EQ(engine.WaitExit(), 0);
    }
    {
        // The end of input ends the program, also without a newline after the last line.
        EngineProcess engine(dir.path());
        std::vector<std::string> lines;
        ASSERT_TRUE(engine.ReadStartup(lines));
        engine.Send("print\nquit");
        EXPECT_EQ(engine.CloseAndWait(), 0);
    }
}

namespace {

// The start-up lines of an engine started in dir with the given environment changes.
std::vector<std::string> StartupIn(const std::string& dir, const std::vector<std::string>& env) {
    EngineProcess engine(dir, env);
    std::vector<std::string> lines;
    EXPECT_TRUE(engine.ReadStartup(lines, 10000));
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitExit(), 0);
    return lines;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The table size that the start-up lines show, in megabytes; 0 for a start-up without a configuration file.
int ConfiguredMegabytes(const std::vector<std::string>& lines) {
    if (lines.size() < 2 || lines[1] == "No configuration file!") return 0;
    return std::stoi(lines[1].substr(std::string("Hash entries = ").size())) / 65536;
}

}  // namespace

// The first configuration file found is read: ./kelvane.ini, then $XDG_CONFIG_HOME/kelvane/kelvane.ini (an
// absolute path; otherwise ~/.config/kelvane/kelvane.ini), then the one installed beside the program.
// "No configuration file!" only when there is none; a file that is not a regular file is not one.
TEST(StartupTest, ConfigurationLookup) {
    TempDir dir;
    const std::string cwd = dir.path() + "/cwd", xdg = dir.path() + "/xdg", home = dir.path() + "/home";
    std::filesystem::create_directories(cwd);
    const std::string xdgIni = xdg + "/kelvane/kelvane.ini", homeIni = home + "/.config/kelvane/kelvane.ini";
    WriteFile(xdgIni, "HASH_SIZE 8\n");
    WriteFile(homeIni, "HASH_SIZE 16\n");
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + xdg, "HOME=" + home};
    const std::vector<std::string> noXdg = {"XDG_CONFIG_HOME=", "HOME=" + home};
    const std::vector<std::string> relativeXdg = {"XDG_CONFIG_HOME=xdg", "HOME=" + home};
    EXPECT_EQ(ConfiguredMegabytes(StartupIn(cwd, env)), 8);
    EXPECT_EQ(ConfiguredMegabytes(StartupIn(cwd, noXdg)), 16);
    EXPECT_EQ(ConfiguredMegabytes(StartupIn(cwd, relativeXdg)), 16);
    WriteFile(cwd + "/kelvane.ini", "HASH_SIZE 4\n");
    EXPECT_EQ(ConfiguredMegabytes(StartupIn(cwd, env)), 4);
    // A kelvane.ini that never ends (a link to /dev/zero) is no configuration file; the next one is read.
    std::filesystem::remove(cwd + "/kelvane.ini");
    std::filesystem::create_symlink("/dev/zero", cwd + "/kelvane.ini");
    EXPECT_EQ(ConfiguredMegabytes(StartupIn(cwd, env)), 8);
    std::filesystem::remove(xdgIni);
    std::filesystem::remove(homeIni);
    const std::vector<std::string> none = StartupIn(cwd, env);
    ASSERT_EQ(none.size(), 7u);  // with the two feature lines
    EXPECT_EQ(none[1], "No configuration file!");

    // An installed engine: the program in PREFIX/games, its default file in PREFIX/share/games/kelvane.
    const char* own = std::getenv("KELVANE_TEST_BINARY");
    const std::string binary = own && *own ? own : KELVANE_BINARY;
    const std::string prefix = dir.path() + "/prefix";
    std::filesystem::create_directories(prefix + "/games");
    std::filesystem::copy_file(binary, prefix + "/games/kelvane");
    WriteFile(prefix + "/share/games/kelvane/kelvane.ini", "HASH_SIZE 32\nPAWN_HASH_SIZE 1\n");
    const std::string saved = own ? own : "";
    setenv("KELVANE_TEST_BINARY", (prefix + "/games/kelvane").c_str(), 1);
    const std::vector<std::string> installed = StartupIn(cwd, env);
    WriteFile(xdgIni, "HASH_SIZE 8\n");
    const std::vector<std::string> userFirst = StartupIn(cwd, env);
    if (own)
        setenv("KELVANE_TEST_BINARY", saved.c_str(), 1);
    else
        unsetenv("KELVANE_TEST_BINARY");
    ASSERT_EQ(installed.size(), 6u);
    EXPECT_EQ(installed[2], "Pawn Hash entries = 65536");  // 1 MB, not the default 2 MB
    EXPECT_EQ(ConfiguredMegabytes(userFirst), 8);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A transposition table that cannot be had at its size (the engine started with its address space capped
// at about 100 MB): a smaller size is taken and said, and the engine plays.
TEST(StartupTest, SmallerTableWhenMemoryIsShort) {
    TempDir dir;
    const char* own = std::getenv("KELVANE_TEST_BINARY");
    const std::string binary = own && *own ? own : KELVANE_BINARY;
    const std::string saved = own ? own : "";
    dir.Write("capped.sh", "#!/bin/sh\nulimit -v 100000\nexec '" + binary + "' \"$@\"\n");
    std::filesystem::permissions(dir.path() + "/capped.sh", std::filesystem::perms::owner_all);
    dir.Write("kelvane.ini", "HASH_SIZE 256\n");
    setenv("KELVANE_TEST_BINARY", (dir.path() + "/capped.sh").c_str(), 1);
    EngineProcess engine(dir.path());
    if (own)
        setenv("KELVANE_TEST_BINARY", saved.c_str(), 1);
    else
        unsetenv("KELVANE_TEST_BINARY");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadStartup(lines));
    ASSERT_EQ(lines.size(), 7u);
    int used = 0;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "Hash table of 256 MB not available, %d MB used", &used), 1) << lines[1];
    EXPECT_TRUE(used >= 4 && used <= 128) << used;
    EXPECT_EQ(lines[2], "Hash entries = " + std::to_string(used * 65536));
    engine.Send("new\nsd 3\ne2e4\n");
    std::vector<std::string> seen;
    EXPECT_TRUE(engine.ReadUntil([](const std::string& l) { return l.rfind("move ", 0) == 0; }, seen, 30000));
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitExit(), 0);
}
#endif
