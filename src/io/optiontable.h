// The one table of the engine's settings: each setting is defined once, with its names in the configuration
// file, in xboard's "option" and in UCI's "setoption", its type, default and range, and the action that
// applies a new value. The configuration file, the xboard feature line and "option", the UCI option list and
// "setoption" all go through this table, so a setting has one range wherever it is set.
//
// Adding a setting: add one row to the table in optiontable.cpp (its place there is its place in the
// announcements):
//   {"INI_KEY", "Xboard_Name", "Older xboard name", "UCI Name", TYPE, default, min, max, "unit",
//    current, apply},
// - a name is nullptr where the setting does not exist: no INI_KEY, no xboard option, no UCI option; the
//   xboard name has no blanks (clients split names at blanks); the older name is still accepted by "option";
// - TYPE: SPIN (a number from min to max; unit, e.g. "megabytes", only shapes messages), CHECK (0 or 1;
//   true/false in UCI), BUTTON (no value), FILE_NAME or FOLDER (text: a file, a directory), TEXT;
// - current(io, number, text) gives the value now, for the xboard feature line and the UCI option list;
// - apply(change) stores the value and makes it take effect. It gets the value already read and cut to
//   [min, max]; change.source says who sent it. FROM_DEFAULT (the InOut constructor for rows with an INI_KEY,
//   the start of the UCI mode for the others) and FROM_FILE (start-up, before the tables exist) only store;
//   FROM_XBOARD and FROM_UCI also rebuild what depends on the value (a UCI row stops a running search first
//   with Uci::active->EndSearch()). It may print its own result lines, with Note() for a plain remark.
// Rows reach the settings through change.io (the InOut being set) and, in the UCI mode, Uci::active.
#pragma once
#include <cstddef>

class InOut;

class OptionTable {
public:
    enum Source { FROM_DEFAULT, FROM_FILE, FROM_XBOARD, FROM_UCI };
    enum Type { SPIN, CHECK, BUTTON, FILE_NAME, FOLDER, TEXT };

    // A value for a setting: a number (SPIN, CHECK) within the row's range, or a text (never null).
    struct Change {
        InOut& io;  // the settings object
        Source source;
        long long number;
        const char* text;
        // FROM_FILE: the configuration file that gave the value (relative paths are read from its folder).
        const char* fileName;
    };

    struct Row {
        const char* iniKey;
        const char* xboardName;
        const char* xboardOldName;
        const char* uciName;
        Type type;
        long long defaultValue;  // SPIN, CHECK
        long long min;
        long long max;
        const char* unit;
        void (*current)(const InOut& io, long long& number, const char*& text);
        void (*apply)(const Change& change);
    };

    static const Row kRows[];
    static const int kRowCount;

    virtual ~OptionTable() {}

    // The row with this name for the source (file: the key, case-sensitive; xboard: either name, exactly;
    // UCI: the name, any case); length counts the name's characters. Null when there is none.
    static const Row* Find(Source source, const char* name, size_t length);
    static const Row* Find(Source source, const char* name);
    // Reads value as the row's type, cuts a number to the range (one line says so), and applies it. A value
    // that cannot be read is reported in one line and refused (false); a CHECK from the file or xboard is
    // then off, as "exactly 1 switches it on" has it.
    static bool Set(InOut& io, const Row& row, Source source, const char* value, const char* fileName = nullptr);
    // Stores every default of the rows with (withKey) or without a configuration key.
    static void StoreDefaults(InOut& io, bool withKey);
    // The name a source knows the row by.
    static const char* NameFor(const Row& row, Source source);
    // One informational line: "info string ..." in UCI, "# ..." (xboard's comment line) otherwise.
    static void Note(Source source, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Writes the xboard option features (option="..." words, each after a blank) into out; their length.
    static int XboardOptions(const InOut& io, char* out, int size);
    // Prints the UCI option lines.
    static void PrintUciOptions(const InOut& io);
};
