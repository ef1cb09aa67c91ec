// The configuration file: one key and one value per line, and where it is looked for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/inout.h"
#include "io/optiontable.h"
#include "io/textscan.h"

// Where an installed engine finds its default configuration, relative to the directory of the program.
#ifndef KELVANE_INSTALLED_CONFIG
#define KELVANE_INSTALLED_CONFIG "../share/games/kelvane/kelvane.ini"
#endif

namespace {

// Opens the file for reading only when it is a regular file: a device such as /dev/zero or a pipe is not a
// configuration file (and opening a pipe must not wait for a writer).
FILE* OpenRegularFile(const char* fileName) {
    const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "r");
    if (!file) close(fd);
    return file;
}

// Reads one line of at most size - 1 characters into buf (without its line end). The rest of a longer line
// is skipped, so that it is never taken for a line of its own. Every byte read counts against budget;
// returns false at the end of the file or of the budget.
bool ReadLine(FILE* file, char* buf, size_t size, long& budget) {
    size_t n = 0;
    int c = EOF;
    bool any = false;
    while (budget > 0 && (c = std::getc(file)) != EOF) {
        --budget;
        any = true;
        if (c == '\n') break;
        if (n + 1 < size) buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
    return any;
}

// Joins directory and name into out (room size); false when it does not fit or dir is empty.
bool JoinPath(char* out, size_t size, const char* dir, const char* name) {
    if (!dir || !*dir) return false;
    const int n = std::snprintf(out, size, "%s/%s", dir, name);
    return n > 0 && static_cast<size_t>(n) < size;
}

}  // namespace

int InOut::ParseInitFile(const char* fileName) {
    if (ReadInitFile(fileName) == 0) return 0;
    std::printf("No configuration file!\n");
    return -1;
}

int InOut::LoadConfiguration() {
    char path[4096];
    if (ReadInitFile("kelvane.ini") == 0) return 0;
    // The user's file: $XDG_CONFIG_HOME (an absolute path), else ~/.config.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const bool user = xdg && xdg[0] == '/' ? JoinPath(path, sizeof path, xdg, "kelvane/kelvane.ini")
                                            : JoinPath(path, sizeof path, std::getenv("HOME"), ".config/kelvane/kelvane.ini");
    if (user && ReadInitFile(path) == 0) return 0;
    // The installed default, beside the program's own installation.
    char program[4096];
    const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n > 0) {
        program[n] = 0;
        char* slash = std::strrchr(program, '/');
        if (slash) *slash = 0;
        if (JoinPath(path, sizeof path, program, KELVANE_INSTALLED_CONFIG) && ReadInitFile(path) == 0) return 0;
    }
    std::printf("No configuration file!\n");
    return -1;
}

int InOut::ReadInitFile(const char* fileName) {
    FILE* file = OpenRegularFile(fileName);
    if (!file) return -1;
    // A configuration file is a few lines; more than this is not read.
    long budget = MAX_CONFIG_BYTES;
    char line[4096];
    char key[4096];
    char value[4096];
    while (ReadLine(file, line, sizeof line, budget)) {
        const char* p = line;
        if (!TextScan::Word(p, key, sizeof key) || !TextScan::Word(p, value, sizeof value)) continue;
        if (key[0] == '#') continue;
        const OptionTable::Row* row = OptionTable::Find(OptionTable::FROM_FILE, key);
        if (row)
            OptionTable::Set(*this, *row, OptionTable::FROM_FILE, value, fileName);
        else
            OptionTable::Note(OptionTable::FROM_FILE, "%s: unknown key %s, line skipped", fileName, key);
    }
    if (budget <= 0 && std::getc(file) != EOF)
        std::printf("Configuration file %s: only the first %ld bytes read\n", fileName, MAX_CONFIG_BYTES);
    std::fclose(file);
    return 0;
}

bool InOut::StorePath(char* field, size_t room, const OptionTable::Change& change, const char* name) {
    const char* text = change.text;
    if (change.source == OptionTable::FROM_UCI && !strcasecmp(text, "<empty>")) text = "";
    char path[4096];
    int n = -1;
    const char* home = std::getenv("HOME");
    if (text[0] == '~' && text[1] == '/' && home && home[0]) {
        n = std::snprintf(path, sizeof path, "%s%s", home, text + 1);
    } else if (change.source == OptionTable::FROM_FILE && text[0] && text[0] != '/' && change.fileName &&
               std::strchr(change.fileName, '/')) {
        // Relative to the folder of the configuration file (a file in the current folder: as it stands).
        const char* slash = std::strrchr(change.fileName, '/');
        char folder[4096];
        std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - change.fileName), change.fileName);
        // The folder as the system names it (no "games/../share" of the installed default's road to it).
        char real[PATH_MAX];
        const char* dir = realpath(folder[0] ? folder : "/", real) ? real : folder;
        n = std::snprintf(path, sizeof path, "%s%s%s", dir, dir[0] && dir[std::strlen(dir) - 1] == '/' ? "" : "/",
                          text);
    } else {
        n = std::snprintf(path, sizeof path, "%s", text);
    }
    if (n < 0 || static_cast<size_t>(n) >= sizeof path || static_cast<size_t>(n) >= room) {
        OptionTable::Note(change.source, "%s: path too long, not changed", name);
        return false;
    }
    std::snprintf(field, room, "%s", path);
    return true;
}
