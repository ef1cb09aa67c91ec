#include "tablebase/kit/tbcheck.h"

#include <gtb-probe.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "tablebase/kit/tbkit.h"
#include "tablebase/kit/tblibrary.h"

namespace {

constexpr int SAMPLES = 12;  // sample positions tried per table and side
constexpr int RECORD_TIMEOUT_MS = 20000;  // longest wait for one table's answer
constexpr size_t CHILD_CACHE = 1 << 20;

// Sample positions: both kings apart, all men on different squares, pawns off the first and last ranks.
bool SamplePosition(const TbTable& table, uint32_t& seed, int& wk, int& bk, int* squares) {
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    wk = next(64);
    bk = next(64);
    const int df = (wk & 7) - (bk & 7), dr = (wk >> 3) - (bk >> 3);
    if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) return false;
    uint64_t used = 1ull << wk | 1ull << bk;
    const TbIndexer& ix = table.indCalc[0];
    for (int i = 0; i < ix.count; ++i) {
        const int sq = ix.type[i] == 0 ? 8 + next(48) : next(64);
        if (used >> sq & 1) return false;
        used |= 1ull << sq;
        squares[i] = sq;
    }
    return true;
}

int CheckOne(const TbTable& table) {
    int bits = 0;
    uint32_t seed = 12345;
    for (int side = 0; side < 2; ++side) {
        int answered = 0;
        for (int n = 0; n < SAMPLES; ++n) {
            int wk, bk, squares[TB_MAX_PIECES];
            if (!SamplePosition(table, seed, wk, bk, squares)) continue;
            if (TbLibraryProbe(table, side, wk, bk, squares, TB_NO_EP) != L_TB_NO_RESULT) ++answered;
        }
        if (answered) bits |= 1 << side;
    }
    return bits;
}

// The child: records of three bytes, 'S' table before a table is tried, 'R' table bits after it.
[[noreturn]] void RunChild(int fd, const char* path, int scheme, const TbTable* tables, int first, int count) {
    const char** paths = tbpaths_add(tbpaths_init(), path);
    tb_init(0, scheme, paths);
    tbcache_init(CHILD_CACHE, 0);
    for (int i = first; i < count; ++i) {
        unsigned char start[3] = {'S', static_cast<unsigned char>(i), 0};
        if (write(fd, start, 3) != 3) _exit(2);
        unsigned char result[3] = {'R', static_cast<unsigned char>(i), static_cast<unsigned char>(CheckOne(tables[i]))};
        if (write(fd, result, 3) != 3) _exit(2);
    }
    _exit(0);
}

bool ReadRecord(int fd, unsigned char* record) {
    int got = 0;
    while (got < 3) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, RECORD_TIMEOUT_MS) <= 0) return false;
        const ssize_t n = read(fd, record + got, static_cast<size_t>(3 - got));
        if (n <= 0) return false;
        got += static_cast<int>(n);
    }
    return true;
}

}  // namespace

void TbCheckTables(const char* path, int scheme, TbTable* tables, int count) {
    for (int i = 0; i < count; ++i) tables[i].registered[0] = tables[i].registered[1] = 0;
    int first = 0;
    while (first < count) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid == 0) {
            close(fds[0]);
            RunChild(fds[1], path, scheme, tables, first, count);
        }
        close(fds[1]);
        int started = -1;
        unsigned char record[3];
        while (ReadRecord(fds[0], record)) {
            const int i = record[1];
            if (i >= count) break;
            if (record[0] == 'S') {
                started = i;
            } else if (record[0] == 'R' && i == started) {
                tables[i].registered[0] = record[2] & 1;
                tables[i].registered[1] = (record[2] >> 1) & 1;
                started = -1;
                first = i + 1;
            }
        }
        close(fds[0]);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (first >= count) break;
        // The child died (or hung) on the table it had started; that table stays out, the next are tried.
        // A child that did not even start a table failed in the library's start-up: nothing is usable.
        if (started < 0) return;
        first = started + 1;
    }
}
