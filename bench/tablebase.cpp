// Tablebase benchmark over the Gaviota 3-man files: probes per second (first probes through the library,
// repeated probes from the kit's cache), the share of nodes probed in KRK searches, and plies to mate with
// and without tablebases over 50 won KQK/KRK/KPK positions, the defender playing the tables' best defence.
// Usage: bench_tablebase [table directory] [search depth] (default /usr/share/gaviotatb/gtb4, depth 7).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/replist.h"
#include "eval/pawnhashtable.h"
#include "io/inout.h"
#include "search/hashtable.h"
#include "search/searchtree.h"
#include "tablebase/egtbprobe.h"
#include "tablebase/kit/tbkit.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Deterministic 3-man positions with the given FEN letter for the third man; legal, not yet decided.
std::vector<std::string> RandomPositions(const char* letters, int count, uint32_t seed) {
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < count) {
        // The 32-bit seed wraps on overflow, so one seed gives the same positions in every run and
        // the figures of two runs can be compared.
        seed = seed * 1664525u + 1013904223u;
        // The squares come from separate bit groups of the seed. The third man is kept on squares
        // 8 to 55, off the first and last rank, so that it may be a pawn: a group value of 50
        // gives 8 + 50 % 48 = 10.
        const int wk = seed >> 26, bk = (seed >> 20) & 63, sq = 8 + ((seed >> 14) & 63) % 48;
        const char piece = letters[(seed >> 8) % std::char_traits<char>::length(letters)];
        if (wk == bk || wk == sq || bk == sq) continue;
        std::string board(64, '1'), fen;
        board[wk] = 'K';
        board[bk] = 'k';
        board[sq] = piece;
        // Index 0 of the board is a1, while FEN starts at the eighth rank, so the ranks are taken
        // from 7 down to 0. An empty square stays a single '1'; runs are not joined.
        for (int r = 7; r >= 0; --r) fen += board.substr(8 * r, 8) + (r ? "/" : "");
        fen += (seed & 128) ? " b - -" : " w - -";
        Position pos;
        // A position that SetPosition refuses is drawn again, so the loop ends only with count
        // accepted ones. Duplicates are kept.
        if (pos.SetPosition(fen.c_str()) == 0) out.push_back(fen);
    }
    return out;
}

int LegalMoves(Position& pos, Move* out) {
    return pos.LegalMoves(out);
}

// Probes through the global egtbProbe, which main must have set. The positions are built before
// the clock starts.
void ProbeSpeed() {
    std::vector<Position> positions;
    for (const std::string& fen : RandomPositions("QRBNPqrbnp", 200000, 7)) positions.emplace_back(fen.c_str());
    // Both passes probe the same list, so the second finds what the first left in the cache. Equal
    // checksums show that both gave the same scores in sum.
    for (int pass = 0; pass < 2; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        long answered = 0, checksum = 0;
        for (const Position& p : positions) {
            int score = 0;
            if (egtbProbe->DoEGTBProbe(p, score)) ++answered, checksum += score;
        }
        const double s = Seconds(start);
        std::printf("probes, %s: %zu positions, %ld answered, %.0f probes/s (checksum %ld)\n",
                    pass ? "again (kit cache)" : "first (library)", positions.size(), answered,
                    static_cast<double>(positions.size()) / s, checksum);
    }
}

// The search gets pointers to pos and replist, so a Searcher must stay where it is while its tree
// is in use.
struct Searcher {
    Position pos;
    RepList replist;
    std::unique_ptr<SearchTree> tree = std::make_unique<SearchTree>();
    void Think(int depth, int fifty, int ply) {
        // The limit passed is one above the wanted depth: depth 7 is handed over as 8.
        tree->InitSearch(&pos, &replist, fifty, ply, 100000000, 0, depth + 1, 0);
        tree->SearchMain();
    }
};

void ProbeShare(EGTBProbe* tables, int depth) {
    // The first two positions have three men at the root. The last two have a knight more, so
    // three men are left only after a capture inside the search.
    const char* fens[] = {"8/8/3k4/8/8/8/8/R3K3 w - -", "8/8/8/8/3k4/8/8/K6R b - -", "8/8/3k4/8/3n4/8/8/R3K3 w - -",
                          "8/8/2k5/8/8/4n3/8/1R2K3 b - -"};
    for (const char* fen : fens) {
        Searcher s;
        if (s.pos.SetPosition(fen) != 0) {
            std::printf("bad position %s\n", fen);
            continue;
        }
        s.replist.Reset(s.pos.code);
        // Table, killers and history are cleared for each position, so that its node count does
        // not depend on the positions before it.
        hashTable->ResetHash();
        s.tree->ResetKillersAndHistory();
        egtbProbe = tables;
        // The probe counter runs on across searches, so the share is taken from the difference
        // around this one.
        const unsigned long long before = TbStats().probes;
        s.Think(depth, 0, 0);
        const unsigned long long probes = TbStats().probes - before;
        const double nodes = static_cast<double>(s.tree->nodes) + s.tree->qnodes;
        std::printf("share probed, %s depth %d: %.0f nodes, %llu probes, %.1f%% (score %d)\n", fen, depth, nodes,
                    probes, 100.0 * static_cast<double>(probes) / nodes, s.tree->bestScore);
    }
}

// Plays from a won position: the searcher (with or without tablebases) for the winner, the tables' best
// defence for the other side. Returns the plies to mate, or -1 when the game ends otherwise.
int PlayOut(EGTBProbe* tables, const std::string& fen, bool withTables, int depth, bool& slipped) {
    Searcher s;
    s.pos.SetPosition(fen.c_str());
    s.replist.Reset(s.pos.code);
    hashTable->ResetHash();
    s.tree->ResetKillersAndHistory();
    // The side to move in the FEN is taken as the winner, so the caller must pass positions won
    // for that side.
    const int winner = s.pos.side;
    int fifty = 0;
    slipped = false;
    for (int ply = 0; ply < 400; ++ply) {
        Move moves[MAX_MOVES];
        const int n = LegalMoves(s.pos, moves);
        // Mate is looked for before the draw rules, so a mate on the hundredth quiet ply still
        // counts. The ply index equals the half-moves played: a mate in 2 returns 3.
        if (n == 0) return s.pos.InCheck(s.pos.side) && s.pos.side != winner ? ply : -1;
        if (fifty >= 100 || s.replist.Repetition(s.pos.code) >= 3) return -1;
        Move m = NOMOVE;
        if (s.pos.side == winner) {
            // The search reads the global pointer, so null takes the tables away from it. The
            // defender and the slip test below probe through the tables argument in both runs.
            egtbProbe = withTables ? tables : nullptr;
            s.Think(depth, fifty, ply);
            egtbProbe = nullptr;
            m = s.tree->bestMove;
        } else {
            // After a defender's move the winner is to move, so the scores are the winner's and
            // the lowest one is the best defence: a draw if there is one, else the longest mate.
            int worst = INFINITE_SCORE;
            for (int i = 0; i < n; ++i) {
                MoveStruct r;
                r.move = moves[i];
                s.pos.MakeMove(r);
                int score = 0;
                // The replies are written behind the n moves already in the list, which the loop
                // still needs. Without a table answer, a position in which the winner can move
                // counts as 0, below every win.
                if (!tables->DoEGTBProbe(s.pos, score)) score = LegalMoves(s.pos, moves + n) ? 0 : MATE_SCORE;
                s.pos.UndoMove(r);
                // The strict comparison keeps the first of equal moves, so the defence is the same
                // in every run.
                if (score < worst) worst = score, m = moves[i];
            }
        }
        MoveStruct r;
        r.move = m;
        const int f = s.pos.MakeMove(r);
        s.replist.Add(s.pos.code, static_cast<uint16_t>(f & MF_IRREVERSIBLE));
        fifty = (f & (MF_CAPTURE | MF_PAWN)) ? 0 : fifty + 1;
        int score = 0;
        // With the defender to move, a winning position scores below -MATE_BOUND for him. Anything
        // higher means the move just played gave the win away; the game still goes on to its end.
        if (s.pos.side != winner && tables->DoEGTBProbe(s.pos, score) && score > -MATE_BOUND) slipped = true;
    }
    return -1;
}

void PliesToMate(EGTBProbe* tables, int depth) {
    // 50 won positions, side to move winning: 17 KQK, 17 KRK, 16 KPK, both colourings.
    std::vector<std::string> won;
    const char* sets[] = {"Qq", "Rr", "Pp"};
    const int wanted[] = {17, 17, 16};
    for (int k = 0; k < 3; ++k) {
        int got = 0;
        for (const std::string& fen : RandomPositions(sets[k], 2000, 31 + k)) {
            Position pos(fen.c_str());
            int score = 0;
            // A win for the side to move scores above MATE_BOUND. The upper limit leaves out mates
            // in one: those score MATE_SCORE - 1, a mate in two MATE_SCORE - 3.
            if (got < wanted[k] && tables->DoEGTBProbe(pos, score) && score > MATE_BOUND && score < MATE_SCORE - 2) {
                won.push_back(fen);
                ++got;
            }
        }
    }
    long optimal = 0;
    for (const std::string& fen : won) {
        Position pos(fen.c_str());
        int score = 0;
        tables->DoEGTBProbe(pos, score);
        optimal += MATE_SCORE - score;  // mate in n moves: 2n - 1 plies
    }
    std::printf("plies to mate over %zu won positions (search depth %d), shortest possible %ld\n", won.size(), depth,
                optimal);
    // Both runs play the same positions, first with the tables and then without.
    for (int with = 1; with >= 0; --with) {
        long plies = 0;
        int mated = 0, slips = 0;
        long notMatedPlies = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& fen : won) {
            bool slipped = false;
            const int p = PlayOut(tables, fen, with, depth, slipped);
            // Only mated games add to plies, so the total compares with the shortest possible one
            // only when every game was mated. The other counter counts games.
            if (p >= 0) plies += p, ++mated;
            else ++notMatedPlies;
            if (slipped) ++slips;
        }
        std::printf("  %s tablebases: %d mated in %ld plies (%.1f a game), %ld not mated, %d let a win slip; %.1f s\n",
                    with ? "with   " : "without", mated, plies, mated ? static_cast<double>(plies) / mated : 0.0,
                    notMatedPlies, slips, Seconds(start));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/usr/share/gaviotatb/gtb4";
    const int depth = argc > 2 ? std::atoi(argv[2]) : 7;
    InitBitBoards();
    inout.post = 0;
    hashTable = new HashTable(16);
    pawnHashTable = new PawnHashTable(1);
    EGTBProbe* tables = new EGTBProbe(dir.c_str(), 8);
    if (tables->menCount < 3) {
        std::printf("no tables under %s\n", dir.c_str());
        return 1;
    }
    egtbProbe = tables;
    // This comes before the searches, whose probes would otherwise fill the cache ahead of its
    // first pass.
    ProbeSpeed();
    // The depth here is fixed at 10; the one from the command line applies to the mating games
    // only.
    ProbeShare(tables, 10);
    PliesToMate(tables, depth);
    // The global is cleared before the tables are deleted, so that it never points at freed
    // memory.
    egtbProbe = nullptr;
    delete tables;
    delete pawnHashTable;
    delete hashTable;
    return 0;
}
