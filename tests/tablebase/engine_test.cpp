// The engine binary over a pipe: the tablebase start-up lines, none without EGTB_PATH, start-up going on
// after a cache that cannot be allocated or a directory without tables, and thinking lines ending " EGTB".
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "io/engine_process.h"
#include "io/transcript.h"
#include "io/uci_transcript.h"
#include "tb_fixture.h"

namespace {

struct EngineRun {
    std::vector<std::string> startup;  // up to and including "feature done=1"
    std::vector<std::string> thinking; // the output of a search of a KQK position, up to its move
};

EngineRun StartAndThink(const std::string& ini) {
    TempDir dir;
    dir.Write("kelvane.ini", ini);
    EngineProcess engine(dir.path());
    EngineRun run;
    EXPECT_TRUE(engine.ReadStartup(run.startup));
    engine.Send("post\nforce\nsetboard 8/8/8/4k3/8/8/8/3QK3 w - - 0 1\ngo\n");
    EXPECT_TRUE(engine.ReadUntil([](const std::string& l) { return l.rfind("move ", 0) == 0; }, run.thinking, 60000));
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitExit(), 0);
    return run;
}

bool AnyEndsWithEgtb(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (l.size() > 5 && l.compare(l.size() - 5, 5, " EGTB") == 0) return true;
    return false;
}

TEST(TbEngineTest, StartupLinesAndEgtbThinkingLines) {
    ASSERT_TRUE(tbtest::PackageInstalled()) << "run scripts/setup.sh";
    struct Case {
        std::string ini;
        std::vector<std::string> tablebaseLines;  // between the pawn hash line and the feature lines
        bool egtbLine;
    };
    const std::string dir = tbtest::PackageDir(4);
    const Case cases[] = {
        {"HASH_SIZE 4\n", {}, false},
        {"HASH_SIZE 4\nEGTB_PATH " + dir + "\n", {"Egtbs initializated(3)", "Egtb cache size 8M"}, true},
        {"HASH_SIZE 4\nEGTB_PATH " + tbtest::PackageDir(1) + "\nEGTB_CACHE_SIZE 16\n",
         {"Egtbs initializated(3)", "Egtb cache size 16M"},
         true},
        {"HASH_SIZE 4\nEGTB_PATH /nonexistent/tables\n", {"Egtbs initializated(0)", "Egtb cache size 8M"}, false},
        // Too much cache: cut to the largest, and the tables are used.
        {"HASH_SIZE 4\nEGTB_PATH " + dir + "\nEGTB_CACHE_SIZE 1000000000000\n",
         {"Egtbs initializated(3)", "Egtb cache size 1024M"},
         true},
    };
    // An allocation too large must come back as a failure under AddressSanitizer too.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string savedAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", (savedAsan + (savedAsan.empty() ? "" : ":") + "allocator_may_return_null=1").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        EngineRun run = StartAndThink(c.ini);
        // A cache beyond its range is cut, in a comment line of its own.
        const auto note = std::find(run.startup.begin(), run.startup.end(),
                                    "# EGTB_CACHE_SIZE 1000000000000 is out of range 1 to 1024: 1024 used");
        EXPECT_EQ(note != run.startup.end(), c.ini.find("1000000000000") != std::string::npos);
        if (note != run.startup.end()) run.startup.erase(note);
        ASSERT_GE(run.startup.size(), 6u);
        EXPECT_EQ(run.startup.front(), "feature done=0");
        EXPECT_EQ(run.startup.back(), "feature done=1");
        EXPECT_EQ(run.startup[2].rfind("Pawn Hash entries = ", 0), 0u) << run.startup[2];
        // The two feature lines come last before "feature done=1".
        EXPECT_EQ(run.startup[run.startup.size() - 3], EngineProcess::kFeatureLine);
        const std::vector<std::string> between(run.startup.begin() + 3, run.startup.end() - 3);
        EXPECT_EQ(between, c.tablebaseLines);
        EXPECT_EQ(AnyEndsWithEgtb(run.thinking), c.egtbLine);
        ASSERT_FALSE(run.thinking.empty());
        EXPECT_EQ(run.thinking.back().rfind("move ", 0), 0u);
    }
    if (asan) setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
}

// The tables can be named while the engine runs: xboard's option and UCI's setoption start the probe on the
// new directory, and the next search of king and rook against king sees the mate.
TEST(TbEngineTest, TablesNamedByTheGuiOption) {
    ASSERT_TRUE(tbtest::PackageInstalled()) << "run scripts/setup.sh";
    const std::string dir = tbtest::PackageDir(4);
    const std::string krk = "8/8/3k4/8/8/8/8/R3K3 w - - 0 1";
    {
        Transcript t;
        EXPECT_EQ(t.Run("option Tablebase Path=" + dir + "\n"),
                  (std::vector<std::string>{"Egtbs initializated(3)", "Egtb cache size 8M"}));
        t.engine().Send("post\nforce\nsetboard " + krk + "\nsd 5\ngo\n");
        std::vector<std::string> thinking;
        ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return l.rfind("move ", 0) == 0; }, thinking, 60000));
        EXPECT_TRUE(AnyEndsWithEgtb(thinking));
        EXPECT_EQ(t.Quit(), 0);
    }
    ucitest::UciTranscript u;
    auto has = [&](const std::string& l) {
        return std::find(u.identification.begin(), u.identification.end(), l) != u.identification.end();
    };
    EXPECT_TRUE(has("option name GaviotaTbPath type string default <empty>"));
    EXPECT_TRUE(has("option name GaviotaTbCache type spin default 8 min 1 max 1024"));
    EXPECT_EQ(u.Run("setoption name GaviotaTbCache value 4\nsetoption name GaviotaTbPath value " + dir + "\n"),
              (std::vector<std::string>{"info string Egtbs initializated(3), cache 4M"}));
    u.engine().Send("position fen " + krk + "\ngo depth 5\n");
    std::vector<std::string> info;
    EXPECT_NE(u.ReadBestMove(&info), "");
    ASSERT_FALSE(info.empty());
    EXPECT_NE(info.back().find(" score mate "), std::string::npos) << info.back();
    // An empty path turns the tables off again.
    EXPECT_TRUE(u.Run("setoption name GaviotaTbPath value <empty>\n").empty());
    EXPECT_EQ(u.Quit(), 0);
}

// The reproducers of the tables' mate distances over the pipe: KQK mate in 4 at sd 3 (once shown as mate in
// 3), in both protocols.
TEST(TbEngineTest, TablebaseMateDistanceShownInBothProtocols) {
    ASSERT_TRUE(tbtest::PackageInstalled()) << "run scripts/setup.sh";
    const std::string ini = "HASH_SIZE 4\nEGTB_PATH " + tbtest::PackageDir(4) + "\n";
    const std::string fen = "4K3/k7/8/8/2Q5/8/8/8 w - - 0 1";
    {
        Transcript t(ini);
        t.engine().Send("post\nforce\nsetboard " + fen + "\nsd 3\ngo\n");
        std::vector<std::string> thinking;
        ASSERT_TRUE(
            t.engine().ReadUntil([](const std::string& l) { return l.rfind("move ", 0) == 0; }, thinking, 60000));
        ASSERT_GE(thinking.size(), 2u);
        std::istringstream last(thinking[thinking.size() - 2]);
        int depth = 0, score = 0;
        last >> depth >> score;
        EXPECT_EQ(score, 100004) << thinking[thinking.size() - 2];
        EXPECT_EQ(t.Quit(), 0);
    }
    ucitest::UciTranscript u(ini);
    u.engine().Send("position fen " + fen + "\ngo depth 3\n");
    std::vector<std::string> info;
    EXPECT_NE(u.ReadBestMove(&info), "");
    ASSERT_FALSE(info.empty());
    EXPECT_NE(info.back().find(" score mate 4 "), std::string::npos) << info.back();
    EXPECT_EQ(u.Quit(), 0);
}

// After its own move the engine ponders; what it prints before the hint and after it is the engine's view:
// nothing of the prediction search (the opponent's view), and the ponder lines with the engine winning.
TEST(TbEngineTest, PonderLinesGiveTheEngineScore) {
    ASSERT_TRUE(tbtest::PackageInstalled()) << "run scripts/setup.sh";
    Transcript t("HASH_SIZE 4\nEGTB_PATH " + tbtest::PackageDir(4) + "\n");
    t.engine().Send("new\nforce\nsetboard 8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1\npost\nhard\nlevel 0 1 0\ngo\n");
    std::vector<std::string> seen;
    ASSERT_TRUE(t.engine().ReadUntil([](const std::string& l) { return l.rfind("move ", 0) == 0; }, seen, 60000));
    std::string hint;
    ASSERT_TRUE(t.engine().ReadLine(hint, 60000));
    EXPECT_EQ(hint.rfind("Hint: ", 0), 0u) << hint;
    // The ponder lines: the engine's score, a mate from the tables.
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, 60000));
    std::istringstream fields(line);
    int depth = 0, score = 0;
    ASSERT_TRUE(fields >> depth >> score) << line;
    EXPECT_GT(score, 100000) << line;
    for (const std::string& l : t.Run("")) {
        std::istringstream more(l);
        ASSERT_TRUE(more >> depth >> score) << l;
        EXPECT_GT(score, 100000) << l;
    }
    EXPECT_EQ(t.Quit(), 0);
}

}  // namespace
