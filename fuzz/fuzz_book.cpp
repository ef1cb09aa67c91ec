// Fuzz target: arbitrary bytes as a book file of either kind. The game's way through it (choose a book move,
// check it, play it, follow it), the checker and one insertion must end without a fault whatever the file
// holds. An input whose first byte is odd is written with its 16-byte entries sorted by key, so that it
// reaches the PolyGlot book's lookup too; a PolyGlot file must come out of it unchanged. One whose first byte
// is 2 modulo 4 follows a root node of this engine's own whose one entry, e2e4, leads to the input's bytes, so
// that those are read, followed, checked and written into as the book's nodes.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "book/book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        InitBitBoards();
        // The checker prints every line of the book.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        return "/tmp/kelvane-fuzz-book-" + std::to_string(getpid()) + ".bin";
    }();
    // The file lives for one input only: no run leaves it behind in the temporary folder.
    struct RemoveAtEnd {
        const std::string& name;
        ~RemoveAtEnd() { std::remove(name.c_str()); }
    } removeAtEnd{path};
    std::string content(reinterpret_cast<const char*>(data), size);
    if (size && (data[0] & 1)) {
        std::vector<std::string> entries;
        for (size_t i = 0; i + 16 <= size; i += 16) entries.push_back(content.substr(i, 16));
        std::sort(entries.begin(), entries.end(),
                  [](const std::string& a, const std::string& b) { return std::memcmp(a.data(), b.data(), 8) < 0; });
        content.clear();
        for (const std::string& e : entries) content += e;
    }
    if (size && (data[0] & 3) == 2) {
        std::string root(97, 0);
        for (int k = 0; k < 8; ++k) {
            root[1 + 12 * k] = static_cast<char>(255);
            for (int i = 4; i < 8; ++i) root[1 + 12 * k + i] = static_cast<char>(255);
        }
        root[0] = 1;
        root[1] = 0x0C;  // e2e4: the pawn of slot 12 to square 28
        root[2] = 0x1C;
        root[5] = 97;
        root[6] = root[7] = root[8] = 0;
        content = root + content;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    Book b;
    if (b.Open(path.c_str()) != 0) return 0;
    const bool polyglotBook = b.polyglot.IsOpen();
    std::srand(static_cast<unsigned>(size));
    Position pos;
    for (int ply = 0; ply < 200 && (b.inBook || polyglotBook); ++ply) {
        Move m = NOMOVE;
        if (!b.GetNextMove(m, pos)) break;
        MoveStruct r;
        r.move = m;
        if (pos.MakeIfLegal(r) < 0) break;
        b.PlayMove(m);
    }
    b.PrintMoves(pos);
    b.CheckBook();
    // One game merged into whatever the file holds.
    Position start;
    Move game[5];
    const char* text[4] = {"e2e4", "e7e5", "g1f3", "b8c6"};
    for (int i = 0; i < 4; ++i) {
        game[i] = start.LegalMoveFromText(text[i]);
        MoveStruct r;
        r.move = game[i];
        start.MakeMove(r);
    }
    game[4] = NOMOVE;
    b.InsertGame(game, 1, 24);
    b.Reset();
    if (polyglotBook) {
        b.Close();
        FILE* in = std::fopen(path.c_str(), "rb");
        if (!in) std::abort();
        std::string after(content.size() + 1, 0);
        const size_t n = std::fread(after.data(), 1, after.size(), in);
        std::fclose(in);
        if (n != content.size() || after.compare(0, n, content) != 0) std::abort();
    }
    return 0;
}
