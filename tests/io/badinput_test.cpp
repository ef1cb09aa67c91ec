// Transcripts of malformed input: numbers that cannot be read, out-of-range values, overlong words and
// lines, empty lines, non-ASCII and NUL bytes, and junk. None may crash or hang the engine, and a
// following "xboard" is still answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/transcript.h"

TEST(BadInputTest, NothingCrashesOrHangs) {
    Transcript t;
    const std::string longWord(300, '7');
    const std::string longLine(10000, 'x');
    const std::string digitsLine = "time " + std::string(5000, '9') + "\n";
    std::string binary = "se";
    binary += '\0';
    binary += "tboard \xff\xfe\x80\n";
    const std::vector<std::string> inputs = {
        "time x\n",
        "st\n",
        "st x\n",
        "level 40 abc 0\n",
        "level\n",
        "\nlevel 0 0 0\n",
        "level -5 -3 -2\n",
        "level 40 " + longWord + " 5\n",
        "level 40 " + longWord + ":" + longWord + " " + longWord + "\n",
        "level 99999999999 99999999999:99999999999 99999999999\n",
        "sd foo\n",
        "sd -99999999999\n",
        "sd 99999999999\n",
        "time -500\n",
        "otim -500\n",
        "otim\n",
        "\n",
        "\n\n\n",
        "   \n",
        "\t\r\n",
        longLine + "\n",
        digitsLine,
        "\xc3\xa9\xe2\x82\xac\n",
        binary,
        std::string("xb\0ard\n", 7),
        "rating\n",
        "rating x y\n",
        "rating 99999999999 -99999999999\n",
        "result\n",
        "result *\n",
        "result 1-0 {White mates}\n",
        "mkbook\n",
        "mkbook a.pgn\n",
        "mkbook " + std::string(300, 'p') + " b.bin 10\n",
        "annotate\n",
        "annotate " + std::string(300, 'a') + " r.txt 1 2 3 4\n",
        "chkbook\n",
        "book\n",
        "undo\n",
        "exit\n",
        "?\n",
        "white\n",
        "black\n",
        "force\n",
        "i9j9\n",
        "a1a1\n",
        "e2e4e2e4e2e4e2e4\n",
        "@#$%^&*()\n",
    };
    for (const std::string& in : inputs) {
        t.engine().Send(in);
        const std::vector<std::string> out = t.engine().Sync(20000);
        const std::string shown = in.substr(0, 40);
        for (const std::string& line : out) {
            // Only the usage lines of mkbook and annotate and the board of a rejected move may appear.
            EXPECT_TRUE(line.rfind("Use: ", 0) == 0 || line.rfind("Illegal move:", 0) == 0 || line.size() < 100)
                << shown << " printed " << line.substr(0, 80);
            EXPECT_NE(line, "<no reply to xboard>") << shown;
        }
    }
    // The engine still plays chess.
    const std::vector<std::string> diagram = t.Run("new\nprint\n");
    ASSERT_EQ(diagram.size(), kDiagramLines);
    EXPECT_EQ(diagram[9], "R N B Q K B N R ");
    EXPECT_EQ(t.Run("perft 2\n").size(), 2u);
    EXPECT_EQ(t.Quit(), 0);
}

TEST(BadInputTest, UsageLines) {
    Transcript t;
    EXPECT_EQ(t.Run("mkbook\nmkbook a.pgn b.bin\nmkbook a.pgn b.bin x\n"),
              (std::vector<std::string>(3, "Use: mkbook <pgnfile> <bookfile> <depth>")));
    // A file name longer than 255 characters is refused, not cut.
    EXPECT_EQ(t.Run("mkbook " + std::string(256, 'p') + " b.bin 10\n"),
              (std::vector<std::string>{"Use: mkbook <pgnfile> <bookfile> <depth>"}));
    EXPECT_EQ(t.Run("annotate\nannotate g.pgn r.txt 1 2 3\nannotate " + std::string(256, 'a') + " r.txt 1 2 3 4\n"),
              (std::vector<std::string>(3, "Use: annotate <pgn file> <report file> <time sec> <depth> <from> <to>")));
    EXPECT_EQ(t.Quit(), 0);
}

// GUIs on other systems end lines with CR-LF: the carriage return is part of the line end.
TEST(BadInputTest, CarriageReturnLineEnds) {
    Transcript t;
    const std::vector<std::string> diagram = t.Run("new\r\nforce\r\ne2e4\r\nprint\r\n");
    ASSERT_EQ(diagram.size(), kDiagramLines);
    EXPECT_EQ(diagram[6], ". . . . P . . . ");
    t.engine().Send("quit\r\n");
    EXPECT_EQ(t.engine().WaitExit(), 0);
}
