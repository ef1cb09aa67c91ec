// Bounded reading of numbers and words from protocol and configuration text: a number too large saturates,
// a word is never copied past its buffer, and non-ASCII bytes are taken as plain characters.
#pragma once
#include <cstddef>

class TextScan {
public:
    // Skips blanks (space, tab, newline, carriage return, vertical tab, form feed).
    static const char* SkipBlanks(const char* p);
    // Reads an optionally signed decimal integer after leading blanks, as the C "%d" conversion does, and
    // advances p past it. Values beyond +-1e12 saturate there. Returns false (p unchanged) without a digit.
    static bool Number(const char*& p, long long& value);
    // The same, clamped to [low, high].
    static bool Int(const char*& p, int& value, int low, int high);
    // Reads the next blank-delimited word into buf (room size, terminated) and advances p past the whole
    // word. Returns false when there is no word or when it does not fit (the buffer then holds nothing).
    static bool Word(const char*& p, char* buf, size_t size);
    // The text from character n on, or its end when the text is shorter.
    static const char* After(const char* text, size_t n);
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
};
