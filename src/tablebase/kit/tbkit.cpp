#include "tablebase/kit/tbkit.h"

#include <dirent.h>
#include <gtb-probe.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tablebase/kit/tbcheck.h"
#include "tablebase/kit/tbfilecheck.h"
#include "tablebase/kit/tblibrary.h"
#include "tablebase/kit/tbresultcache.h"

namespace {

constexpr int SCHEMES = 5;  // 0 uncompressed ".gtb", 1-4 ".gtb.cp1" ... ".gtb.cp4"
constexpr size_t NAME_ROOM = 32;
constexpr size_t LIBRARY_ROOM = 4u << 20;  // what the library allocates besides its block cache, at most

struct KitState {
    TbTable tables[TB_MAX_TABLES];
    int count = 0;
    int scheme = -1;
    const char** paths = nullptr;
    bool libraryOn = false;
    bool cacheOn = false;
    TbResultCache results;
    TbKitStats stats;
    // Files of the scheme used that do not match their own header, left out by the last start.
    int damagedCount = 0;
    char damagedFile[TB_MAX_TABLES][NAME_ROOM];
    char damagedWhy[TB_MAX_TABLES][128];
};
KitState kit;

// Scheme of a table file name ("kqk.gtb.cp4" -> 4, "kqk.gtb" -> 0) and the length of its material part;
// -1 for other names.
int SchemeOfName(const char* name, int& materialLength) {
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr) return -1;
    materialLength = static_cast<int>(dot - name);
    if (std::strcmp(dot, ".gtb") == 0) return 0;
    // The seven matched characters guarantee that dot[7] can be read, and dot[8] is looked at only
    // after a digit.
    if (std::strncmp(dot, ".gtb.cp", 7) == 0 && dot[7] >= '1' && dot[7] <= '4' && dot[8] == 0) return dot[7] - '0';
    return -1;
}

bool UsableFile(const char* directory, const char* name) {
    char full[tb_MAXPATHLEN + NAME_ROOM];
    std::snprintf(full, sizeof full, "%s/%s", directory, name);
    struct stat st;
    return stat(full, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && access(full, R_OK) == 0;
}

// Lists the table files of the directory: the scheme with the most tables (the higher scheme on a tie).
int ScanDirectory(const char* path) {
    DIR* dir = opendir(path);
    if (dir == nullptr) return -1;
    static TbTable found[SCHEMES][TB_MAX_TABLES];
    int counts[SCHEMES] = {};
    while (const dirent* e = readdir(dir)) {
        int length = 0;
        const int scheme = SchemeOfName(e->d_name, length);
        if (scheme < 0 || counts[scheme] >= TB_MAX_TABLES) continue;
        TbTable& t = found[scheme][counts[scheme]];
        if (t.SetName(e->d_name, length) && UsableFile(path, e->d_name)) ++counts[scheme];
    }
    closedir(dir);
    int best = 0;
    for (int s = 1; s < SCHEMES; ++s)
        if (counts[s] >= counts[best]) best = s;
    // Only the files whose blocks are all there (by their own header) are used.
    kit.count = 0;
    for (int i = 0; i < counts[best]; ++i) {
        char file[NAME_ROOM], full[tb_MAXPATHLEN + NAME_ROOM];
        std::snprintf(file, sizeof file, best ? "%s.gtb.cp%d" : "%s.gtb", found[best][i].name, best);
        std::snprintf(full, sizeof full, "%s/%s", path, file);
        char why[128];
        if (TbFileMatchesHeader(full, why, sizeof why)) {
            kit.tables[kit.count++] = found[best][i];
        } else if (kit.damagedCount < TB_MAX_TABLES) {
            std::snprintf(kit.damagedFile[kit.damagedCount], NAME_ROOM, "%s", file);
            std::snprintf(kit.damagedWhy[kit.damagedCount], sizeof kit.damagedWhy[0], "%s", why);
            ++kit.damagedCount;
        }
    }
    return kit.count ? best : -1;
}

const TbTable* Registered(int table, int side) {
    if (!kit.libraryOn || table < 1 || table > kit.count || side < 0 || side > 1) return nullptr;
    const TbTable& t = kit.tables[table - 1];
    return t.registered[side] ? &t : nullptr;
}

}  // namespace

int IInitializeTb(const char* path) {
    TbCloseAll();
    // The library keeps file names in buffers of tb_MAXPATHLEN bytes; longer directories are refused.
    if (path == nullptr || path[0] == 0 || std::strlen(path) + NAME_ROOM >= tb_MAXPATHLEN) return 0;
    const int scheme = ScanDirectory(path);
    if (scheme < 0) return 0;
    // The check forks, so it runs while the library is closed here, and a crash on a damaged file
    // ends only the child. It also sets registered[], which the men count below relies on.
    TbCheckTables(path, scheme, kit.tables, kit.count);
    kit.paths = tbpaths_add(tbpaths_init(), path);
    if (kit.paths == nullptr) return 0;
    tb_init(0, scheme, kit.paths);
    kit.libraryOn = true;
    kit.scheme = scheme;
    int men = 0;
    for (int i = 0; i < kit.count; ++i) {
        const TbTable& t = kit.tables[i];
        if ((t.registered[0] || t.registered[1]) && t.men > men) men = t.men;
    }
    return men;
}

int FTbSetCacheSize(void* memory, size_t bytes, bool zeroed) {
    if (!kit.libraryOn) return 0;
    // The cache size is the whole budget: the memory handed in (half of it) holds the probe results, and
    // the library's block cache, which it allocates itself, gets the other half.
    const size_t resultBytes = bytes / 2;
    kit.results.Attach(memory, resultBytes, zeroed);
    if (kit.cacheOn) tbcache_done();
    kit.cacheOn = false;
    // The library says yes even when it could not take its memory, and then answers no probe again: the
    // memory is tried here first (with room for its small allocations).
    void* trial = std::malloc(bytes - resultBytes + LIBRARY_ROOM);
    if (trial == nullptr) return 0;
    std::free(trial);
    kit.cacheOn = tbcache_init(bytes - resultBytes, 0) != 0;
    return kit.cacheOn;
}

// The material as it stands is tried first, so an even table such as "kqkq" is found without an
// exchange. A lone black queen sets counters[9]; swapped[4] then matches "kqk", and if that is
// table 1 the answer is -1, which tells the caller to exchange the colours.
int IDescFindFromCounters(const int* counters) {
    for (int i = 0; i < kit.count; ++i)
        if (std::memcmp(kit.tables[i].counters, counters, sizeof kit.tables[i].counters) == 0) return i + 1;
    int swapped[10];
    std::memcpy(swapped, counters + 5, 5 * sizeof(int));
    std::memcpy(swapped + 5, counters, 5 * sizeof(int));
    for (int i = 0; i < kit.count; ++i)
        if (std::memcmp(kit.tables[i].counters, swapped, sizeof swapped) == 0) return -(i + 1);
    return 0;
}

int FRegisteredFun(int table, int side) { return Registered(table, side) != nullptr; }

const TbIndexer* PfnIndCalcFun(int table, int side) {
    const TbTable* t = Registered(table, side);
    return t ? &t->indCalc[side] : nullptr;
}

int L_TbtProbeTable(int table, int side, INDEX index) {
    const TbTable* t = Registered(table, side);
    if (t == nullptr) return L_TB_NO_RESULT;
    ++kit.stats.probes;
    int value;
    if (kit.results.Find(table, side, index, value)) {
        ++kit.stats.cacheHits;
        return value;
    }
    int wk, bk, squares[TB_MAX_PIECES], ep;
    t->indCalc[side].Split(index, wk, bk, squares, ep);
    value = TbLibraryProbe(*t, side, wk, bk, squares, ep);
    // A missing answer is stored as well, so meeting the position again need not ask the library.
    kit.results.Store(table, side, index, value);
    return value;
}

void TbCloseAll() {
    kit.results.Detach();
    if (kit.cacheOn) tbcache_done();
    kit.cacheOn = false;
    if (kit.libraryOn) tb_done();
    kit.libraryOn = false;
    if (kit.paths) tbpaths_done(kit.paths);
    kit.paths = nullptr;
    kit.count = 0;
    kit.scheme = -1;
    kit.stats = TbKitStats();
    kit.damagedCount = 0;
}

TbKitStats TbStats() { return kit.stats; }
int TbDamagedCount() { return kit.damagedCount; }
const char* TbDamagedFile(int i) { return i >= 0 && i < kit.damagedCount ? kit.damagedFile[i] : ""; }
const char* TbDamagedWhy(int i) { return i >= 0 && i < kit.damagedCount ? kit.damagedWhy[i] : ""; }
int TbScheme() { return kit.scheme; }
int TbTableCount() { return kit.count; }
const TbTable* TbTableAt(int table) { return table >= 1 && table <= kit.count ? &kit.tables[table - 1] : nullptr; }

// 32766 (mate in one) gives 126 and 32641 (mate in 126) gives 1; 32640 would give 0, the draw
// value, so it becomes TB_BYTE_NO_RESULT.
int TbLongToByte(int value) {
    if (value == 0) return 0;
    if (value > L_TB_BYTE_SHIFT && value < L_TB_NO_RESULT) return value - L_TB_BYTE_SHIFT;
    if (value < -L_TB_BYTE_SHIFT && value > -L_TB_NO_RESULT) return value + L_TB_BYTE_SHIFT;
    return TB_BYTE_NO_RESULT;
}
