// Transcripts of the board commands: the feature line, the board diagram, perft, set-up and its rejection,
// illegal moves, and the lines that must be ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/transcript.h"

namespace {

const std::vector<std::string> kInitialDiagram = {
    "Ke1ke8Bc1bc8Bf1bf8Nb1nb8Ng1ng8Ra1ra8Rh1rh8Qd1qd8Pa2pa7Pb2pb7Pc2pc7Pd2pd7Pe2pe7Pf2pf7Pg2pg7Ph2ph7",
    "- - - - - - - -",
    "r n b q k b n r ",
    "p p p p p p p p ",
    ". . . . . . . . ",
    ". . . . . . . . ",
    ". . . . . . . . ",
    ". . . . . . . . ",
    "P P P P P P P P ",
    "R N B Q K B N R ",
    "- - - - - - - -",
    "",  // the key, compared by prefix only
    ">> e.p.=0 castle=1 2 4 8",
    ">> moves white",
    ">> wmaterial=32 wpmaterial=8",
    ">> bmaterial=32 bpmaterial=8",
};

void ExpectInitialDiagram(const std::vector<std::string>& lines, size_t at = 0) {
    ASSERT_GE(lines.size(), at + kDiagramLines);
    for (size_t i = 0; i < kDiagramLines; ++i) {
        if (i == 11)
            EXPECT_EQ(lines[at + i].rfind(">> code= ", 0), 0u) << lines[at + i];
        else
            EXPECT_EQ(lines[at + i], kInitialDiagram[i]) << "diagram line " << i;
    }
}

}  // namespace

TEST(TranscriptTest, FeatureLineAndIgnoredLines) {
    Transcript t;
    EngineProcess& e = t.engine();
    e.Send("xboard\n");
    std::string line;
    ASSERT_TRUE(e.ReadLine(line, 10000));
    EXPECT_EQ(line, EngineProcess::kFeatureLine);
    // xboardX still answers; protocol lines the engine needs no action for print nothing.
    e.Send("xboardX\n");
    ASSERT_TRUE(e.ReadLine(line, 10000));
    EXPECT_EQ(line, EngineProcess::kFeatureLine);
    EXPECT_TRUE(t.Run("accepted setboard\nrejected usermove\nrandom\ncomputer\nname hoichess\ndraw\n"
                      "edit\n.\npost\nnopost\neasy\nhard\nrating 2000 2100\ntime 6000\notim 5000\nlevel 40 5 0\n"
                      "st 10\nsd 4\n\n  \n")
                    .empty());
    EXPECT_EQ(t.Quit(), 0);
}

// "help" lists the commands in one screen, the option names from the settings table among them; no line
// starts with a word a GUI would take for a command.
TEST(TranscriptTest, HelpFitsOneScreen) {
    Transcript t;
    const std::vector<std::string> out = t.Run("help\n");
    EXPECT_LE(out.size(), 24u);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].rfind("Kelvane 2.28", 0), 0u) << out[0];
    std::string all;
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_LE(out[i].size(), 80u) << out[i];
        if (i > 0) {
            EXPECT_EQ(out[i].rfind("  ", 0), 0u) << out[i];
        }
        all += out[i] + "\n";
    }
    for (const char* word : {"new",
                             "go",
                             "force",
                             "setboard",
                             "level",
                             " st ",
                             " sd ",
                             "analyze",
                             "exit",
                             "undo",
                             "remove",
                             "edit",
                             "post",
                             "hard",
                             "easy",
                             "memory",
                             "option",
                             "protover",
                             "ping",
                             "result",
                             "rating",
                             "perft",
                             "eval",
                             "qeval",
                             "ord",
                             "profile",
                             "book",
                             "mkbook",
                             "chkbook",
                             "annotate",
                             "uci",
                             "quit",
                             "Book_File",
                             "Book_Learning",
                             "Minimum_Output_Depth",
                             "Tablebase_Path",
                             "Tablebase_Cache_MB",
                             "hint",
                             "bk",
                             "draw",
                             "nps",
                             "egtpath",
                             "Ctrl-C"})
        EXPECT_NE(all.find(word), std::string::npos) << word;
    EXPECT_EQ(t.Quit(), 0);
}

// Every option reaches the GUI once: xboard adds each option feature it reads to its Engine Settings, so
// protover (and a second xboard/protover pair) repeats the other features but not the options. The names
// have no blanks, so clients that split a name at its first blank can set them.
TEST(TranscriptTest, OptionsAnnouncedOnce) {
    TempDir dir;
    EngineProcess engine(dir.path());
    engine.Send("xboard\nprotover 2\nxboard\nprotover 2\nping 1\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(engine.ReadUntilLine("pong 1", lines, EngineProcess::kDefaultTimeoutMs));
    engine.Send("quit\n");
    EXPECT_EQ(engine.WaitExit(), 0);
    for (const char* name : {"Book_File", "Book_Learning", "Minimum_Output_Depth", "Tablebase_Path", "Tablebase_Cache_MB"}) {
        int count = 0;
        for (const std::string& l : lines)
            for (size_t at = 0; (at = l.find(std::string("option=\"") + name + " -", at)) != std::string::npos; ++at) ++count;
        EXPECT_EQ(count, 1) << name;
    }
    int withOptions = 0, features = 0;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("option=\"Book File"), std::string::npos) << l;
        features += l.rfind("feature ping=1 ", 0) == 0;
        withOptions += l.find(" option=") != std::string::npos;
    }
    EXPECT_EQ(features, 3);  // start-up and the two protover lines
    EXPECT_EQ(withOptions, 1);
}

// protover is answered with the features (their end was printed at start-up and is not repeated); ping with
// pong and its number, after everything sent before it.
TEST(TranscriptTest, ProtocolVersionAndPing) {
    Transcript t;
    std::vector<std::string> out = t.Run("protover 2\n");
    // Sync stops at the first feature line, which protover prints first.
    EXPECT_TRUE(out.empty());
    std::string line;
    ASSERT_TRUE(t.engine().ReadLine(line, 10000));
    EXPECT_EQ(line.rfind("feature ping=1 sigint=0 sigterm=0 memory=1 ", 0), 0u) << line;
    ASSERT_TRUE(t.engine().ReadLine(line, 10000));
    EXPECT_EQ(line, EngineProcess::kFeatureLine);  // the reply to Sync's xboard
    EXPECT_EQ(t.Run("ping 7\nping 123456\n"), (std::vector<std::string>{"pong 7", "pong 123456"}));
    // The pong follows the output of the commands before it.
    out = t.Run("perft 3\nping 8\n");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].rfind("...nodes=8902 ", 0), 0u) << out[1];
    EXPECT_EQ(out[2], "pong 8");
    EXPECT_EQ(t.Quit(), 0);
}

// Commands a GUI may send expecting an effect are refused in the protocol's form, so that it does not wait
// for one; only the first word is repeated.
TEST(TranscriptTest, UnknownCommands) {
    Transcript t;
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"usermove e2e4\n", "Error (unknown command): usermove"},
        {"variant suicide\n", "Error (unknown command): variant"},
        {"playother\n", "Error (unknown command): playother"},
        {"pause\n", "Error (unknown command): pause"},
        {"resume\n", "Error (unknown command): resume"},
        {"unknown words\n", "Error (unknown command): unknown"},
        {"namex\n", "Error (unknown command): namex"},
        {"  new\n", "Error (unknown command): new"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.Run(c.in), (std::vector<std::string>{c.out})) << c.in;
    // An overlong word is cut in the report.
    const std::vector<std::string> out = t.Run(std::string(5000, 'z') + "\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "Error (unknown command): " + std::string(64, 'z'));
    EXPECT_EQ(t.Quit(), 0);
}

TEST(TranscriptTest, PrintDiagram) {
    Transcript t;
    const std::vector<std::string> out = t.Run("print\n");
    ASSERT_EQ(out.size(), kDiagramLines);
    ExpectInitialDiagram(out);
    // After a move in force mode the diagram follows the board.
    const std::vector<std::string> after = t.Run("force\ne2e4\nprint\n");
    ASSERT_EQ(after.size(), kDiagramLines);
    EXPECT_EQ(after[8], "P P P P . P P P ");
    EXPECT_EQ(after[6], ". . . . P . . . ");
    EXPECT_EQ(after[13], ">> moves black");
    EXPECT_EQ(t.Quit(), 0);
}

TEST(TranscriptTest, Perft) {
    Transcript t;
    struct Case {
        const char* command;
        const char* nodes;
    };
    const Case cases[] = {
        {"perft 0\n", "...nodes=1 "},   {"perft 1\n", "...nodes=20 "},      {"perft 2\n", "...nodes=400 "},
        {"perft 3\n", "...nodes=8902 "}, {"perft   4 extra\n", "...nodes=197281 "},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> out = t.Run(c.command);
        ASSERT_EQ(out.size(), 2u) << c.command;
        EXPECT_EQ(out[0], "Startintg perft...");
        EXPECT_EQ(out[1].rfind(c.nodes, 0), 0u) << out[1];
        EXPECT_NE(out[1].find(" time="), std::string::npos);
        EXPECT_EQ(out[1].substr(out[1].size() - 4), " sec");
    }
    // From a set-up position, and the position is unchanged afterwards.
    EXPECT_TRUE(t.Run("setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\n").empty());
    const std::vector<std::string> before = t.Run("print\n");
    std::vector<std::string> out = t.Run("perft 2\n");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].rfind("...nodes=2039 ", 0), 0u) << out[1];
    EXPECT_EQ(t.Run("print\n"), before);
    // Without a depth, or with a negative one, only the usage line.
    for (const char* bad : {"perft\n", "perft -1\n", "perft x\n", "perft -99999999999\n"}) {
        out = t.Run(bad);
        ASSERT_EQ(out.size(), 1u) << bad;
        EXPECT_EQ(out[0], "Use: perft <depth>");
    }
    EXPECT_EQ(t.Quit(), 0);
}

TEST(TranscriptTest, SetBoard) {
    Transcript t;
    std::vector<std::string> out = t.Run("setboard 8/8/8/8/8/8/8/K6k b - - 0 1\nprint\n");
    ASSERT_EQ(out.size(), kDiagramLines);
    EXPECT_EQ(out[0], "Ka1kh1");
    EXPECT_EQ(out[9], "K . . . . . . k ");
    EXPECT_EQ(out[13], ">> moves black");
    const std::vector<std::string> good = out;
    // A rejected position is reported in one line and the game stays as it was.
    for (const char* bad : {"setboard\n", "setboard foo\n", "setboard 8/8/8/8/8/8/8/7k w - - 0 1\n",
                            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRN w KQkq - 0 1 x\n",
                            "setboard kk6/8/8/8/8/8/8/KK6 w - -\n"}) {
        out = t.Run(bad);
        ASSERT_EQ(out.size(), 1u) << bad;
        EXPECT_EQ(out[0], "tellusererror Illegal position") << bad;
        EXPECT_EQ(t.Run("print\n"), good) << bad;
    }
    // An empty board is how GUIs park an engine after analysis (pychess after "exit"): no report, which the
    // GUI would show as a dialog on every move, and the game stays as it was.
    for (const char* park : {"setboard 8/8/8/8/8/8/8/8 w - - 0 1\n", "setboard 8/8/8/8/8/8/8/8 b - -\n"}) {
        EXPECT_TRUE(t.Run(park).empty()) << park;
        EXPECT_EQ(t.Run("print\n"), good) << park;
    }
    // new returns to the initial position.
    out = t.Run("new\nprint\n");
    ExpectInitialDiagram(out);
    EXPECT_EQ(t.Quit(), 0);
}

TEST(TranscriptTest, IllegalMoves) {
    Transcript t;
    // e2e5 in the initial position: the board, then the move text with its newline (an empty line follows).
    std::vector<std::string> out = t.Run("force\ne2e5\n");
    ASSERT_EQ(out.size(), kDiagramLines + 2);
    ExpectInitialDiagram(out);
    EXPECT_EQ(out[kDiagramLines], "Illegal move:e2e5");
    EXPECT_EQ(out[kDiagramLines + 1], "");
    EXPECT_EQ(t.Run("print\n").size(), kDiagramLines);
    ExpectInitialDiagram(t.Run("print\n"));

    // A pinned knight may not move; a legal move afterwards is accepted.
    EXPECT_TRUE(t.Run("setboard 4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1\n").empty());
    const std::vector<std::string> before = t.Run("print\n");
    out = t.Run("force\ne2c3\n");
    ASSERT_EQ(out.size(), kDiagramLines + 2);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + kDiagramLines), before);
    EXPECT_EQ(out[kDiagramLines], "Illegal move:e2c3");
    EXPECT_EQ(t.Run("print\n"), before);
    EXPECT_TRUE(t.Run("e1d1\n").empty());
    EXPECT_EQ(t.Run("print\n")[13], ">> moves black");

    // e1g1 with Black to move is not Black's castling.
    EXPECT_TRUE(t.Run("setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1\nforce\n").empty());
    out = t.Run("e1g1\n");
    ASSERT_EQ(out.size(), kDiagramLines + 2);
    EXPECT_EQ(out[kDiagramLines], "Illegal move:e1g1");
    EXPECT_TRUE(t.Run("e8g8\n").empty());
    out = t.Run("print\n");
    EXPECT_EQ(out[2], "r . . . . r k . ");
    EXPECT_EQ(t.Quit(), 0);
}

// The old set-up by "edit" (pychess's before it knows setboard, recorded): the board is cleared, pieces are
// placed colour by colour, "." sets the position up with the side to move kept and castling where king and
// rook stand at home. Nothing is printed for the placements.
TEST(TranscriptTest, EditSetsUpAPosition) {
    Transcript t;
    std::string placements = "new\nforce\nedit\n#\n";
    for (const char* p : {"Ra1", "Nb1", "Bc1", "Qd1", "Ke1", "Bf1", "Ng1", "Rh1", "Pa2", "Pb2", "Pc2", "Pd2",
                          "Pe2", "Pf2", "Pg2", "Ph2", "c", "Pa7", "Pb7", "Pc7", "Pd7", "Pe7", "Pf7", "Pg7", "Ph7",
                          "Ra8", "Nb8", "Bc8", "Qd8", "Ke8", "Bf8", "Ng8", "Rh8", "c", "."})
        placements += std::string(p) + "\n";
    EXPECT_TRUE(t.Run(placements).empty());
    const std::vector<std::string> initial = t.Run("print\n");
    EXPECT_EQ(initial, Transcript().Run("print\n"));
    // Black to move through xboard's a2a3 idiom; x empties a square; castling only where the pieces allow.
    EXPECT_TRUE(t.Run("new\nforce\na2a3\nedit\n#\nKe1\nRh1\nRa2\nc\nKe8\nRa8\nxa8\nPh7\n.\n").empty());
    std::vector<std::string> out = t.Run("print\n");
    ASSERT_EQ(out.size(), kDiagramLines);
    EXPECT_EQ(out[0], "Ke1ke8Ra2Rh1ph7");
    EXPECT_EQ(out[12], ">> e.p.=0 castle=1 0 0 0");
    EXPECT_EQ(out[13], ">> moves black");
    EXPECT_TRUE(t.Run("e8d8\n").empty());
    // An empty board parks the engine silently; a board without kings is reported.
    EXPECT_TRUE(t.Run("edit\n#\n.\n").empty());
    EXPECT_EQ(t.Run("edit\n#\nPa2\n.\n"), (std::vector<std::string>{"tellusererror Illegal position"}));
    EXPECT_EQ(t.Run("print\n")[13], ">> moves white");
    // A line that is no edit command ends edit mode (as "." would) and is carried out.
    const std::vector<std::string> out2 = t.Run("edit\n#\nKa1\nc\nKh8\nprint\n");
    ASSERT_EQ(out2.size(), kDiagramLines);
    EXPECT_EQ(out2[0], "Ka1kh8");
    EXPECT_EQ(t.Quit(), 0);
}

// A game from a set-up position (xboard with -lgf): new, force, setboard, then the moves already played.
// The set-up keeps force mode, so the engine answers none of them.
TEST(TranscriptTest, SetBoardKeepsForceMode) {
    Transcript t;
    EXPECT_TRUE(t.Run("new\nforce\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\ne2e4\ne7e5\n"
                      "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\na1a7\ne8f8\n")
                    .empty());
    const std::vector<std::string> out = t.Run("print\n");
    ASSERT_EQ(out.size(), kDiagramLines);
    EXPECT_EQ(out[0], "Ke1kf8Ra7");
    EXPECT_EQ(t.Quit(), 0);
}
