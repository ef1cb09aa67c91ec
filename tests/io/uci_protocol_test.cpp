// Transcripts of the UCI mode without a search: the switch on the first command, the identification and
// options, isready, unknown words and commands, and the options with their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/chess_util.h"
#include "io/transcript.h"
#include "io/uci_transcript.h"

using ucitest::StartsWith;
using ucitest::UciTranscript;

TEST(UciProtocolTest, Identification) {
    UciTranscript t;
    // The start-up lines come before the first command, as they do for an xboard GUI.
    ASSERT_FALSE(t.startup.empty());
    EXPECT_EQ(t.startup.front(), "feature done=0");
    EXPECT_EQ(t.startup.back(), "feature done=1");
    const std::vector<std::string> expected = {
        "id name Kelvane 2.28",
        "id author the Kelvane developers",
        "option name Hash type spin default 32 min 1 max 1024",
        "option name Clear Hash type button",
        "option name Ponder type check default false",
        "option name OwnBook type check default true",
        "option name BookFile type string default <empty>",
        "option name BookFile2 type string default <empty>",
        "option name BookLearning type check default true",
        "option name MinOut type spin default 4 min 0 max 64",
        "option name GaviotaTbPath type string default <empty>",
        "option name GaviotaTbCache type spin default 8 min 1 max 1024",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 2000 min 1000 max 2000",
        "option name Threads type spin default 1 min 1 max 128",
        "option name MultiPV type spin default 1 min 1 max 64",
        "option name Move Overhead type spin default 10 min 0 max 5000",
        "option name UCI_AnalyseMode type check default false",
        "uciok",
    };
    EXPECT_EQ(t.identification, expected);
    // "uci" again repeats the identification; isready is answered at once.
    t.engine().Send("uci\n");
    std::vector<std::string> again;
    ASSERT_TRUE(t.engine().ReadUntilLine("uciok", again, EngineProcess::kDefaultTimeoutMs));
    again.push_back("uciok");
    EXPECT_EQ(again, expected);
    EXPECT_TRUE(t.Run("").empty());
    EXPECT_EQ(t.Quit(), 0);
}

TEST(UciProtocolTest, ConfigurationGivesTheDefaults) {
    UciTranscript t("HASH_SIZE 64\nMINOUT 2\nBOOKLEARNING 0\nBOOK_PATH missing.bin\n");
    const std::vector<std::string>& id = t.identification;
    auto has = [&](const std::string& l) { return std::find(id.begin(), id.end(), l) != id.end(); };
    EXPECT_TRUE(has("option name Hash type spin default 64 min 1 max 1024"));
    EXPECT_TRUE(has("option name MinOut type spin default 2 min 0 max 64"));
    EXPECT_TRUE(has("option name BookLearning type check default false"));
    EXPECT_TRUE(has("option name BookFile type string default missing.bin"));
}

TEST(UciProtocolTest, OnlyAFirstUciSwitches) {
    // "uci" after another command is an unknown word to the xboard engine; blank lines before it do not count.
    Transcript x;
    EXPECT_EQ(x.Run("new\nuci\n"), (std::vector<std::string>{"Error (unknown command): uci"}));
    TempDir dir;
    EngineProcess e(dir.path());
    std::vector<std::string> startup, seen;
    ASSERT_TRUE(e.ReadStartup(startup));
    e.Send("\n  \nuci  \n");
    ASSERT_TRUE(e.ReadUntilLine("uciok", seen, EngineProcess::kDefaultTimeoutMs));
    EXPECT_EQ(seen.front(), "id name Kelvane 2.28");
}

TEST(UciProtocolTest, CommandsAndWords) {
    UciTranscript t;
    // Unknown words before a command are skipped; unknown commands get one diagnostic line.
    t.engine().Send("joho isready\n");
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, EngineProcess::kDefaultTimeoutMs));
    EXPECT_EQ(line, "readyok");
    EXPECT_EQ(t.Run("joho debug on\nfoo\ndebug off\n"),
              (std::vector<std::string>{"info string received foo", "info string unknown command: foo",
                                        "info string received debug off"}));
    EXPECT_EQ(t.Run("foo bar\n"), std::vector<std::string>{"info string unknown command: foo"});
    // help names the mode's commands in one info line.
    EXPECT_EQ(t.Run("help\n"),
              std::vector<std::string>{"info string UCI commands: uci isready debug setoption register "
                                       "ucinewgame position go stop ponderhit quit"});
    // Blanks of any kind between words; CR-LF line ends; a stray stop, ponderhit and register do nothing.
    EXPECT_EQ(t.Run("  \t debug \t off \r\nstop\nponderhit\nregister later\nucinewgame\n"), std::vector<std::string>{});
    // xboard commands are unknown here and print nothing of that protocol.
    const std::vector<std::string> xboard = t.Run("xboard\nprotover 2\nnew\nforce\npost\nhard\ne2e4\nresult 1-0\n");
    EXPECT_EQ(xboard.size(), 8u);
    for (const std::string& l : xboard) EXPECT_TRUE(StartsWith(l, "info string unknown command: ")) << l;
    // In debug mode every command is echoed as a diagnostic.
    EXPECT_EQ(t.Run("debug on\nucinewgame\n"),
              (std::vector<std::string>{"info string received ucinewgame", "info string received isready"}));
    EXPECT_EQ(t.Quit(), 0);
}

TEST(UciProtocolTest, Options) {
    UciTranscript t;
    TempDir books;
    books.Write("book.bin", testutil::EmptyBookRoot());
    const std::string bookPath = books.path() + "/book.bin";
    struct Case {
        std::string command;
        std::vector<std::string> output;
    };
    const std::vector<Case> cases = {
        {"setoption name Hash value 64", {}},
        {"setoption name hash VALUE 16", {}},
        {"setoption name Hash value 1", {}},
        {"setoption name Hash value lots", {"info string Hash needs a number of megabytes"}},
        {"setoption name Hash", {"info string Hash needs a number of megabytes"}},
        {"setoption name Clear Hash", {}},
        {"setoption name clear hash", {}},
        {"setoption name Ponder value true", {}},
        {"setoption name Ponder value maybe", {"info string Ponder needs true or false"}},
        {"setoption name OwnBook value false", {}},
        {"setoption name BookLearning value true", {}},
        {"setoption name MinOut value 1", {}},
        {"setoption name MinOut value x", {"info string MinOut needs a number"}},
        {"setoption name MinOut value 65", {"info string MinOut 65 is out of range 0 to 64: 64 used"}},
        {"setoption name GaviotaTbCache value 0", {"info string GaviotaTbCache 0 is out of range 1 to 1024: 1 used"}},
        {"setoption name BookFile value /nonexistent/dir/book.bin",
         {"info string Can't open book file /nonexistent/dir/book.bin"}},
        {"setoption name BookFile value " + bookPath, {"info string Book " + bookPath + " opened"}},
        {"setoption name BookFile value <empty>", {}},
        {"setoption name UCI_AnalyseMode value true", {}},
        {"setoption name UCI_AnalyseMode value false", {}},
        {"setoption name MultiPV value 3", {}},
        {"setoption name MultiPV value 1", {}},
        {"setoption name Move Overhead value 30", {}},
        {"setoption name UCI_ShowCurrLine value true", {"info string unknown option UCI_ShowCurrLine"}},
        {"setoption name Nullmove Pruning value false", {"info string unknown option Nullmove Pruning"}},
        {"setoption value 3", {"info string setoption needs a name"}},
        {"setoption", {"info string setoption needs a name"}},
    };
    for (const Case& c : cases) EXPECT_EQ(t.Run(c.command + "\n"), c.output) << c.command;
    // In debug mode a new table reports its size: 65536 entries a megabyte, within 1 to 1024 megabytes; a size
    // beyond them is cut, and one line says so.
    t.Run("debug on\n");
    struct Size {
        std::string value;
        std::string entries;
        std::string note;
    };
    for (const Size& s : std::vector<Size>{{"8", "524288", ""},
                                           {"0", "65536", "Hash 0 is out of range 1 to 1024: 1 used"},
                                           {"-5", "65536", "Hash -5 is out of range 1 to 1024: 1 used"},
                                           {"99999", "67108864", "Hash 99999 is out of range 1 to 1024: 1024 used"}}) {
        std::vector<std::string> out = t.Run("setoption name Hash value " + s.value + "\n");
        if (!s.note.empty()) {
            ASSERT_GE(out.size(), 2u) << s.value;
            EXPECT_EQ(out[1], "info string " + s.note);
            out.erase(out.begin() + 1);
        }
        ASSERT_EQ(out.size(), 3u) << s.value;
        EXPECT_EQ(out[1], "info string Hash entries = " + s.entries) << s.value;
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST(UciProtocolTest, BookFileNameWithBlanks) {
    UciTranscript t;
    TempDir books;
    books.Write("my  book.bin", testutil::EmptyBookRoot());
    const std::string path = books.path() + "/my  book.bin";
    EXPECT_EQ(t.Run("setoption name BookFile value " + path + "  \n"),
              std::vector<std::string>{"info string Book " + path + " opened"});
}
