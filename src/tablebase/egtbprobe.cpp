#include "tablebase/egtbprobe.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "tablebase/kit/tbkit.h"

EGTBProbe* egtbProbe = nullptr;

namespace {
constexpr unsigned long MEGABYTE = 1048576;
// Square-list entry of the first man of a type (pawn 0, knight 3, bishop 6, rook 9, queen 12) and the
// position of its counter among one side's five.
int FirstEntry(int type) {
    switch (type) {
        case PAWN: return 0;
        case KNIGHT: return 3;
        case BISHOP: return 6;
        case ROOK: return 9;
        case QUEEN: return 12;
        default: return -1;
    }
}
}  // namespace

char* EGTBProbe::Take(unsigned long megabytes) {
    // Zeroed memory from the system, touched only as the cache fills; the kit's half of the cache (the
    // library takes the other half itself).
    return megabytes ? static_cast<char*>(std::calloc(megabytes, MEGABYTE / 2)) : nullptr;
}

unsigned long EGTBProbe::Allocate(unsigned long megabytes, char*& memory) {
    unsigned long size = megabytes < MAX_CACHE_MEGABYTES ? megabytes : MAX_CACHE_MEGABYTES;
    memory = nullptr;
    while (size > 0 && (memory = Take(size)) == nullptr) size /= 2;
    return memory ? size : 0;
}

EGTBProbe::EGTBProbe(const char* path, unsigned long megabytes, bool report) {
    char* memory = nullptr;
    const unsigned long size = Allocate(megabytes, memory);
    if (megabytes > 0 && memory == nullptr) {
        // Not even a megabyte: the tables work without a cache.
        errno = ENOMEM;
        std::perror("Out of memory error");
    }
    Start(path, memory, size, true, report, megabytes < MAX_CACHE_MEGABYTES ? megabytes : MAX_CACHE_MEGABYTES);
}

EGTBProbe::EGTBProbe(const char* path, char* memory, unsigned long megabytes, bool zeroed, bool report,
                     unsigned long wanted) {
    Start(path, memory, megabytes, zeroed, report, wanted);
}

void EGTBProbe::Start(const char* path, char* memory, unsigned long megabytes, bool zeroed, bool report,
                      unsigned long wanted) {
    cache = memory;
    cacheMegabytes = memory ? megabytes : 0;
    menCount = IInitializeTb(path);
    if (report) PrintDamaged(nullptr);
    if (report) std::printf("Egtbs initializated(%d)\n", menCount);
    // The library takes its block cache itself: when it cannot, less of the memory is used.
    while (!FTbSetCacheSize(cache, cacheMegabytes * MEGABYTE, zeroed) && menCount > 0 && cacheMegabytes > 1)
        cacheMegabytes /= 2;
    if (report && cacheMegabytes < wanted)
        std::printf("Egtb cache of %luM not available, %luM used\n", wanted, cacheMegabytes);
    if (report) std::printf("Egtb cache size %luM\n", cacheMegabytes);
}

void EGTBProbe::Restart(const char* path, unsigned long megabytes, bool report) {
    // The new cache is taken while the old one is still held: when a larger one cannot be had, the working
    // one is kept (cleared, for it holds answers of the old tables).
    char* memory = nullptr;
    unsigned long size = 0;
    bool zeroed = true;
    unsigned long wanted = 0;
    if (path[0]) {
        wanted = megabytes < MAX_CACHE_MEGABYTES ? megabytes : MAX_CACHE_MEGABYTES;
        const unsigned long old = egtbProbe ? egtbProbe->cacheMegabytes : 0;
        if (old > 0 && wanted > old) {
            memory = Take(wanted);
            size = memory ? wanted : 0;
        } else {
            size = Allocate(wanted, memory);
        }
        if (memory == nullptr && old > 0) {
            memory = egtbProbe->cache;
            egtbProbe->cache = nullptr;
            size = old;
            zeroed = false;
            if (report) std::printf("Egtb cache of %luM not available, %luM kept\n", wanted, size);
            wanted = size;
        }
    }
    // The kit holds one set of tables: the old probe lets go of them before the new one starts.
    delete egtbProbe;
    egtbProbe = nullptr;
    if (path[0]) egtbProbe = new EGTBProbe(path, memory, size, zeroed, report, wanted);
}

EGTBProbe::~EGTBProbe() {
    TbCloseAll();
    std::free(cache);
}

void EGTBProbe::PrintDamaged(const char* prefix) {
    for (int i = 0; i < TbDamagedCount(); ++i)
        std::printf("%sTablebase file %s left out: %s\n", prefix ? prefix : "", TbDamagedFile(i), TbDamagedWhy(i));
}

int EGTBProbe::ScoreOfValue(int d) {
    // Mate in n moves (d = 127 - n) mates at ply 2n - 1 from the position probed, mated in n at ply 2n.
    if (d >= 1) return 2 * d + 99746;
    if (d <= -1) return 2 * d - 99747;
    return 0;
}

int EGTBProbe::DoEGTBProbe(const Position& pos, int& score) const {
    // Tables know no castling: with a right left the stored value may be wrong.
    if (menCount < 3 || pos.castle) return 0;
    int counters[10] = {};
    int squares[2][16] = {};
    int men = 2;
    for (int k = SLOT_KING + 1; k < SLOTS; ++k) {
        for (int c = 0; c < 2; ++c) {
            const int type = pos.types(c)[k];
            const int entry = FirstEntry(type);
            if (entry < 0) continue;
            const int counter = 5 * c + entry / 3;
            // Three entries a type: a fourth man of a type is beyond every table.
            if (counters[counter] == 3) return 0;
            squares[c][entry + counters[counter]] = pos.squares(c)[k];
            ++counters[counter];
            ++men;
        }
        if (men > menCount) return 0;
    }
    squares[WHITE][15] = pos.wsquare[SLOT_KING];
    squares[BLACK][15] = pos.bsquare[SLOT_KING];
    int t = IDescFindFromCounters(counters);
    if (t == 0) return 0;
    const int* white = squares[WHITE];
    const int* black = squares[BLACK];
    int side = pos.side, invert = 0;
    if (t < 0) {
        t = -t;
        white = squares[BLACK];
        black = squares[WHITE];
        side ^= 1;
        invert = 1;
    }
    if (!FRegisteredFun(t, side)) return 0;
    const TbIndexer* indCalc = PfnIndCalcFun(t, side);
    const INDEX index = indCalc->Calc(white, black, pos.ep ? pos.ep : TB_NO_EP, invert);
    int d;
    {
        // The kit's cache is one for all search threads.
        static std::mutex kitLock;
        std::lock_guard<std::mutex> lock(kitLock);
        d = TbLongToByte(L_TbtProbeTable(t, side, index));
    }
    if (d == TB_BYTE_NO_RESULT) return 0;
    score = ScoreOfValue(d);
    return 1;
}
