// The program's command line: without arguments the program is the xboard engine; "--help", "--version"
// and "bench [depth [threads [hash]]]" print and end the program.
#pragma once

class CommandLine {
public:
    static constexpr int PLAY = -1;           // no arguments: run as the engine
    static constexpr int USAGE_ERROR = 2;     // exit status for an argument that is not understood
    static constexpr int DEFAULT_BENCH_DEPTH = 8;
    static constexpr const char* VERSION = "Kelvane 2.28";

    virtual ~CommandLine() {}
    // Carries out the arguments. Returns PLAY when the engine is to run, otherwise the exit status.
    static int Run(int argc, char** argv);
};
