/*
 * Gives the tests files on disk, reader output they can compare, and decoded book nodes.
 * Scratch::Write stores a text, and ReadAll runs the reader over it to the end and turns the move
 * codes into coordinate text. Codes goes from text to codes. Both replay the moves on a Position,
 * because a code has meaning only on the board it was made for.
 */
#include "book/book_util.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/bitboard.h"
#include "board/position.h"
#include "book/pgnreader.h"

namespace booktest {

Scratch::Scratch() {
    char pattern[] = "/tmp/kelvane-book-XXXXXX";
    const char* d = mkdtemp(pattern);
    dir_ = d ? d : "/tmp";
}

Scratch::~Scratch() {
    // When mkdtemp fails the directory is the shared /tmp itself, which must not be deleted.
    if (dir_ == "/tmp") return;
    std::error_code ec;
    // Read-only files and directories made by the tests go too.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
}

std::string Scratch::Write(const std::string& name, const std::string& content) const {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

std::vector<ReadGame> ReadAll(const std::string& path, int capacity) {
    InitBitBoards();
    std::vector<ReadGame> games;
    FILE* f = std::fopen(path.c_str(), "rt");
    if (!f) return games;
    std::vector<Move> buf(capacity + 8, 0x7777);
    for (;;) {
        const int code = PgnReader::ReadGame(f, buf.data(), capacity);
        // Nothing is ever written behind the caller's room.
        for (int k = capacity; k < capacity + 8; ++k)
            if (buf[k] != 0x7777) std::abort();
        if (code == -1) break;
        ReadGame g{code, {}};
        // Only a positive code comes with a move list ended by NOMOVE; for a rejected game the
        // moves stay empty.
        if (code > 0) {
            Position pos;
            for (int i = 0; buf[i] != NOMOVE; ++i) {
                char text[8] = "";
                pos.MoveToStringLong(buf[i], text);
                g.moves.push_back(text);
                MoveStruct r;
                r.move = buf[i];
                pos.MakeMove(r);
            }
        }
        games.push_back(g);
    }
    std::fclose(f);
    return games;
}

std::string SharedData(const std::string& name) { return std::string(KELVANE_DATA_DIR) + "/" + name; }

std::string OwnData(const std::string& name) {
    const std::filesystem::path here(__FILE__);
    // Two steps up from tests/book/book_util.cpp is tests, so the result is tests/data/pgn/name.
    return (here.parent_path().parent_path() / "data" / "pgn" / name).string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

RawNode NodeAt(const std::string& bytes, size_t offset) {
    RawNode n{};
    // at() throws std::out_of_range when the node runs past the end of the bytes.
    auto u = [&](size_t i) { return static_cast<unsigned char>(bytes.at(offset + i)); };
    n.count = u(0);
    for (int k = 0; k < 8; ++k) {
        // Entries are 12 bytes long after the count byte: entry 1 starts at 13 and its next field
        // takes bytes 17 to 20, lowest byte first.
        const size_t e = 1 + 12 * k;
        n.entries[k].move = u(e) | u(e + 1) << 8;
        // The top byte is shifted as unsigned to keep it out of the sign bit of int; four bytes of
        // FF give -1.
        n.entries[k].next = static_cast<int>(static_cast<uint32_t>(u(e + 4) | u(e + 5) << 8 | u(e + 6) << 16 |
                                                                   static_cast<uint32_t>(u(e + 7)) << 24));
        n.entries[k].white = u(e + 8);
        n.entries[k].black = u(e + 9);
    }
    return n;
}

std::vector<Move> Codes(const std::vector<std::string>& moves) {
    InitBitBoards();
    Position pos;
    std::vector<Move> codes;
    for (const std::string& m : moves) {
        Move c;
        pos.StringLongToMove(m.c_str(), &c);
        codes.push_back(c);
        MoveStruct r;
        r.move = c;
        pos.MakeMove(r);
    }
    // The list ends like the reader's own, so an empty input gives just NOMOVE.
    codes.push_back(NOMOVE);
    return codes;
}

}  // namespace booktest
