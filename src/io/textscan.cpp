/*
 * Reads numbers and words through a caller's cursor, working on a local copy behind SkipBlanks and
 * storing it back at the end, so a refused number leaves the cursor in place; Int narrows what
 * Number returns.
 */
#include "io/textscan.h"

#include <cstring>

namespace {
constexpr long long kSaturation = 1000000000000LL;
}

const char* TextScan::SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

bool TextScan::Number(const char*& p, long long& value) {
    const char* s = SkipBlanks(p);
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    if (*s < '0' || *s > '9') return false;
    long long v = 0;
    // Digits past the bound are still consumed but no longer added, so v stays below 1e13 and
    // cannot overflow: thirteen nines give 9999999999999, then 1e12 after the clamp.
    for (; *s >= '0' && *s <= '9'; ++s)
        if (v < kSaturation) v = v * 10 + (*s - '0');
    if (v > kSaturation) v = kSaturation;
    value = negative ? -v : v;
    p = s;
    return true;
}

bool TextScan::Int(const char*& p, int& value, int low, int high) {
    long long v;
    if (!Number(p, v)) return false;
    value = static_cast<int>(v < low ? low : v > high ? high : v);
    return true;
}

bool TextScan::Word(const char*& p, char* buf, size_t size) {
    const char* s = SkipBlanks(p);
    const char* end = s;
    while (*end && !IsBlank(*end)) ++end;
    p = end;
    const size_t length = static_cast<size_t>(end - s);
    if (size > 0) buf[0] = 0;
    if (length == 0 || length + 1 > size) return false;
    std::memcpy(buf, s, length);
    buf[length] = 0;
    return true;
}

const char* TextScan::After(const char* text, size_t n) {
    const size_t length = std::strlen(text);
    return text + (n < length ? n : length);
}
