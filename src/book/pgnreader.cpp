// The PGN game reader: a character scanner that skips tags and comments, reads each move pair after the
// dot of its move number, converts the moves on a position of its own and stops at the result.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "book/pgnreader.h"

namespace {

constexpr int kTokenRoom = 32;  // characters of a move token, its terminating zero included

// Blanks and line ends separate tokens; a tab and a carriage return (of a file written with CR LF line
// ends) count as blanks too.
bool IsSeparator(int c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

enum TokenRead { TOKEN_OK, TOKEN_EOF, TOKEN_LONG, TOKEN_TAG };

// Skips separators, then reads one token up to the next separator or the end of the file.
TokenRead ReadToken(FILE* in, char* token) {
    int c = std::getc(in);
    while (c != EOF && IsSeparator(c)) c = std::getc(in);
    if (c == EOF) return TOKEN_EOF;
    // A tag where a move should be: the next game begins (it is left to be read).
    if (c == '[') {
        std::ungetc(c, in);
        return TOKEN_TAG;
    }
    int n = 0;
    while (c != EOF && !IsSeparator(c)) {
        if (n == kTokenRoom - 1) return TOKEN_LONG;
        token[n++] = static_cast<char>(c);
        c = std::getc(in);
    }
    token[n] = 0;
    return TOKEN_OK;
}

// A result token: 1, 2 or 3 for a decided game, -5 for "*", 0 for a move.
int ResultToken(const char* token) {
    if (!std::strcmp(token, "1-0")) return 1;
    if (!std::strcmp(token, "0-1")) return 2;
    if (!std::strcmp(token, "1/2-1/2")) return 3;
    if (!std::strcmp(token, "*")) return PgnReader::NO_RESULT;
    return 0;
}

// Converts and plays one move token at index j; 0, or the code that rejects the game.
int PlayToken(Position& pos, const char* token, Move* moves, int j, int capacity) {
    // The move and the terminator after it must both fit into the caller's list.
    if (j + 1 >= capacity) return -5;
    Move m;
    if (pos.StringStandardToMove(token, &m) != 0) return -5;
    MoveStruct record;
    record.move = m;
    if (pos.MakeIfLegal(record) < 0) return -6;
    moves[j] = m;
    return 0;
}

}  // namespace

int PgnReader::ReadGame(FILE* in, Move* moves, int capacity) {
    Position pos;
    pos.SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
    int c;
    do {
        c = std::getc(in);
    } while (c != EOF && c != '[');
    if (c == EOF) return -1;
    c = std::getc(in);
    if (c == EOF) return -1;
    int state = c == ']' ? 0 : 1;
    int j = 0;
    char token[kTokenRoom];
    for (;;) {
        c = std::getc(in);
        if (c == EOF) return -1;
        if (state == 1) {
            if (c == ']') state = 0;
            continue;
        }
        if (state == 2) {
            if (c == '}') state = 0;
            continue;
        }
        if (c == '[') {
            // Moves were read and a tag begins: the next game, this one had no result.
            if (j > 0) {
                std::ungetc(c, in);
                return NO_RESULT;
            }
            state = 1;
            continue;
        }
        if (c == '{') {
            state = 2;
            continue;
        }
        if (c == '*') return NO_RESULT;
        if (c == '0' || c == '1') {
            int x = std::getc(in);
            if (x == EOF) return -5;
            if (x == '-') {
                const int y = std::getc(in);
                if (y == EOF) return -5;
                if (y == '0' || y == '1') {
                    if (j >= capacity) return -5;
                    moves[j] = NOMOVE;
                    return y == '0' ? 1 : 2;
                }
                x = y;
            }
            if (x == '/') {
                for (int k = 0; k < 5; ++k)
                    if (std::getc(in) == EOF) return -5;
                if (j >= capacity) return -5;
                moves[j] = NOMOVE;
                return 3;
            }
            if (x != '.') continue;
        } else if (c != '.') {
            continue;
        }
        // The move pair after a move number's dot: White's move, then Black's.
        for (int k = 0; k < 2; ++k) {
            const TokenRead t = ReadToken(in, token);
            if (t == TOKEN_EOF) return -1;
            if (t == TOKEN_LONG) return -5;
            if (t == TOKEN_TAG) return NO_RESULT;
            const int result = ResultToken(token);
            if (result != 0) {
                if (result < 0) return result;
                if (j + k >= capacity) return -5;
                moves[j + k] = NOMOVE;
                return result;
            }
            const int r = PlayToken(pos, token, moves, j + k, capacity);
            if (r != 0) return r;
        }
        j += 2;
    }
}

FILE* PgnReader::Open(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    return std::fopen(path, "rt");
}

bool PgnReader::SameFile(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
