// Annotation of the games of a PGN file: each game is replayed, and every move of the chosen range of
// move numbers is written to the report beside the engine's own choice and score.
#include <cstdio>

#include "book/book.h"
#include "book/pgnreader.h"
#include "game/game.h"
#include "search/settings.h"

int Game::Annotate(const char* pgnFile, const char* reportFile, int timeMs, int depthLimit, int from, int to) {
    FILE* pgn = PgnReader::Open(pgnFile);
    if (!pgn) {
        std::printf("Can't open pgn file %s\n", pgnFile);
        return -1;
    }
    // The report file is emptied when it is opened: it must not be the file the games come from.
    if (PgnReader::SameFile(pgnFile, reportFile)) {
        std::printf("Can't open report file %s: it is the pgn file\n", reportFile);
        std::fclose(pgn);
        return -1;
    }
    // Nor the open book, which it would destroy.
    if (book.IsOpenFile(reportFile)) {
        std::printf("Can't open report file %s: it is the open book\n", reportFile);
        std::fclose(pgn);
        return -1;
    }
    FILE* report = std::fopen(reportFile, "w+b");
    if (!report) {
        std::printf("Can't open report file %s\n", reportFile);
        std::fclose(pgn);
        return -1;
    }
    settings.post = 0;
    // The report is a batch job: lines that arrive meanwhile (a "quit" piped after the command) wait until
    // it is written, and none of them cuts a search short, which would leave its line without a move.
    const auto pollInput = settings.pollInput;
    const auto abandonPending = settings.abandonPending;
    settings.pollInput = nullptr;
    settings.abandonPending = nullptr;
    // The listed range in plies; wide enough for any number the command line can give.
    const long long listEnd = 2LL * from - 2;
    const long long analysisEnd = 2LL * to - 2;
    static Move list[MAX_GAME_PLY];
    int errors = 0, games = 0;
    for (int code = PgnReader::ReadGame(pgn, list, MAX_GAME_PLY); code != -1;
         code = PgnReader::ReadGame(pgn, list, MAX_GAME_PLY)) {
        if (code < 0) {
            ++errors;
            continue;
        }
        NewGame(nullptr);
        ++games;
        std::printf("Game %d\n", games);
        std::fprintf(report, "Game %d:\n", games);
        int i = 0;
        char text[8];
        for (; i < listEnd && list[i] != NOMOVE; ++i) {
            position.MoveToStringLong(list[i], text);
            PlayMove(list[i]);
            std::fprintf(report, "%3d.%6s ()\n", i / 2 + 1, text);
        }
        for (; i < analysisEnd && list[i] != NOMOVE; ++i) {
            Move choice = NOMOVE;
            GetMove(choice, timeMs, depthLimit);
            char engineText[8] = "";
            position.MoveToStringLong(list[i], text);
            position.MoveToStringLong(choice, engineText);
            // A book answer has no search behind it: its score is shown as 0.
            const int score = bookAnswer ? 0 : scores[ply] * (position.side == WHITE ? -1 : 1);
            std::fprintf(report, "%3d.%6s (%5d %6s)\n", i / 2 + 1, text, score, engineText);
            PlayMove(list[i]);
        }
    }
    settings.pollInput = pollInput;
    settings.abandonPending = abandonPending;
    std::fclose(pgn);
    // A report that could not be written (a full disk) is a failure, not a result.
    const bool written = !std::ferror(report);
    if (std::fclose(report) != 0 || !written) {
        std::printf("Can't write report file %s\n", reportFile);
        return -1;
    }
    std::printf("Done (errors=%d)!\n", errors);
    return 0;
}
