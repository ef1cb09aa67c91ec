// Helpers for the book and PGN tests: scratch files, the games a PGN text gives the reader, the test data
// files of this folder's data set, and a book file read back as raw nodes.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "board/types.h"

namespace booktest {

// A scratch directory with its files, removed at the end of the scope.
class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& content) const;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// One call of the reader: its code and, for a game that was read, its moves as coordinate text.
struct ReadGame {
    int code;
    std::vector<std::string> moves;
};

// Every call of the reader on the file up to the end of the file (the final -1 is not listed).
std::vector<ReadGame> ReadAll(const std::string& path, int capacity = 1024);

// A file of the test data: the shared games (KELVANE_DATA_DIR) or this project's own extracts.
std::string SharedData(const std::string& name);
std::string OwnData(const std::string& name);

std::string ReadFile(const std::string& path);

// The node of a book file at offset, as its fields.
struct RawEntry {
    int move, next, white, black;
};
struct RawNode {
    int count;
    RawEntry entries[8];
};
RawNode NodeAt(const std::string& bytes, size_t offset);

// The coordinate text of a sequence of coordinate moves played from the start position, as move codes.
std::vector<Move> Codes(const std::vector<std::string>& moves);

}  // namespace booktest
