// The engine's input: whole lines read from a file descriptor through a buffer of its own, so that the
// command loop can wait for the next line with a time limit while a search runs.
#pragma once

class LineReader {
public:
    // Longest line handed on by default; the rest of a longer line is skipped.
    static constexpr int MAX_LINE = 4095;
    // The longest limit a reader may be given: room for a UCI position with a full game record of moves.
    static constexpr int MAX_LONG_LINE = 8191;

    explicit LineReader(int fd) : fd(fd) {}
    virtual ~LineReader() {}

    // Waits up to timeoutMs (negative: without limit) for a whole line: 1 when one is ready (or the input
    // ended with a last line), 0 on timeout, -1 at the end of input with nothing left.
    int Wait(int timeoutMs);
    // True when a whole line is ready now, without reading.
    bool Ready() const;
    // Blocks for the next line and copies it into line (maxLine + 2 bytes) with its newline; a carriage
    // return before the newline belongs to the line end and is dropped. False at the end of input.
    bool ReadLine(char* line);
    // Takes in what the input holds now, without waiting, and returns the stream position behind it: the
    // lines that start before that position had already arrived when Mark was called.
    long long Mark();
    // Stream position of the next line (the bytes consumed so far).
    long long NextLineOffset() const { return base + start; }

    int fd;
    // Longest line handed on (MAX_LINE, or up to MAX_LONG_LINE for a reader whose caller has the room).
    int maxLine = MAX_LINE;
    char buffer[1 << 16];
    int start = 0;
    int end = 0;
    bool eof = false;
    // Inside the rest of an overlong line, which is dropped up to its newline.
    bool skipping = false;
    // Bytes of the stream that were dropped from the front of the buffer.
    long long base = 0;

private:
    // Reads what the descriptor has, waiting up to timeoutMs; false on timeout.
    bool Fill(int timeoutMs);
    void DropSkippedPart();
};
