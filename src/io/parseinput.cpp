// The command interpreter: one input line matched against the command table in a fixed order; the first
// row that matches carries it out. Lines that arrive while the engine thinks on its move are sorted here too.
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "io/inout.h"
#include "io/textscan.h"

namespace {

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }
bool IsCoordinateMove(const char* l) { return IsFile(l[0]) && IsRank(l[1]) && IsFile(l[2]) && IsRank(l[3]); }

// The line's first word is word: it follows no blank and a blank or the line's end follows it.
bool FirstWord(const char* line, const char* word) {
    const size_t n = std::strlen(word);
    return std::strncmp(line, word, n) == 0 && (line[n] == 0 || TextScan::IsBlank(line[n]));
}

}  // namespace

const InOut::Command* InOut::FindCommand(const char* line) {
    // Shorthands for the columns: stops a pondering or analysis first; what the line does while the
    // engine thinks on its own move.
    constexpr bool STOP = true, KEEP = false;
    static const Command kCommands[] = {
        {MATCH_MOVE, "", STOP, BUSY_LATER, &InOut::OpponentMove},
        {MATCH_WHOLE, "go", STOP, BUSY_LATER, &InOut::Go},
        {MATCH_PREFIX, "xboard", KEEP, BUSY_LATER, &InOut::XboardLine},
        {MATCH_PREFIX, "perft", STOP, BUSY_LATER, &InOut::PerftCommand},
        {MATCH_PREFIX, "setboard", STOP, BUSY_ABANDON, &InOut::SetBoardCommand},
        {MATCH_WHOLE, "print", STOP, BUSY_LATER, &InOut::PrintBoard},
        {MATCH_PREFIX, "time", KEEP, BUSY_DONE, &InOut::TimeCommand},
        {MATCH_WHOLE, "quit", STOP, BUSY_ABANDON, &InOut::Quit},
        {MATCH_WHOLE, "white", STOP, BUSY_ABANDON, &InOut::White},
        {MATCH_WHOLE, "black", STOP, BUSY_ABANDON, &InOut::Black},
        {MATCH_WHOLE, "new", STOP, BUSY_ABANDON, &InOut::New},
        {MATCH_WHOLE, "easy", KEEP, BUSY_DONE, &InOut::Easy},
        {MATCH_WHOLE, "hard", KEEP, BUSY_DONE, &InOut::Hard},
        {MATCH_WHOLE, "post", KEEP, BUSY_DONE, &InOut::Post},
        {MATCH_WHOLE, "nopost", KEEP, BUSY_DONE, &InOut::NoPost},
        {MATCH_PREFIX, "level", KEEP, BUSY_DONE, &InOut::LevelCommand},
        {MATCH_WHOLE, "undo", STOP, BUSY_ABANDON, &InOut::Undo},
        {MATCH_PREFIX, "force", STOP, BUSY_ABANDON, &InOut::Force},
        {MATCH_WHOLE, "analyze", STOP, BUSY_ABANDON, &InOut::AnalyzeCommand},
        {MATCH_WHOLE, "exit", STOP, BUSY_ABANDON, &InOut::Exit},
        {MATCH_PREFIX, "st", KEEP, BUSY_DONE, &InOut::MoveTime},
        {MATCH_PREFIX, "sd", KEEP, BUSY_DONE, &InOut::SearchDepthCommand},
        {MATCH_PREFIX, "otim", KEEP, BUSY_DONE, &InOut::OpponentTime},
        {MATCH_PREFIX, "result", STOP, BUSY_ABANDON, &InOut::ResultCommand},
        {MATCH_PREFIX, "rating", KEEP, BUSY_DONE, &InOut::RatingCommand},
        // Move now: only a search on the engine's own move hears it; otherwise it is ignored.
        {MATCH_WHOLE, "?", KEEP, BUSY_MOVE_NOW, &InOut::MoveNow},
        {MATCH_PREFIX, "profile", STOP, BUSY_LATER, &InOut::ProfileCommand},
        {MATCH_PREFIX, "testeva", STOP, BUSY_LATER, &InOut::TestEvalCommand},
        {MATCH_PREFIX, "eval", STOP, BUSY_LATER, &InOut::EvalCommand},
        {MATCH_PREFIX, "ord", STOP, BUSY_LATER, &InOut::OrdCommand},
        {MATCH_PREFIX, "qev", STOP, BUSY_LATER, &InOut::QEvalCommand},
        {MATCH_PREFIX, "book", STOP, BUSY_LATER, &InOut::BookCommand},
        {MATCH_PREFIX, "mkbook", KEEP, BUSY_LATER, &InOut::MakeBookCommand},
        {MATCH_PREFIX, "chkbook", KEEP, BUSY_LATER, &InOut::CheckBookCommand},
        {MATCH_PREFIX, "annotate", STOP, BUSY_LATER, &InOut::AnnotateCommand},
        // The protocol's commands beyond the original set.
        {MATCH_WORD, "protover", KEEP, BUSY_LATER, &InOut::ProtocolVersion},
        {MATCH_WORD, "ping", KEEP, BUSY_LATER, &InOut::Ping},
        {MATCH_WHOLE, "remove", STOP, BUSY_ABANDON, &InOut::Remove},
        {MATCH_WHOLE, "edit", STOP, BUSY_ABANDON, &InOut::Edit},
        {MATCH_WORD, "memory", KEEP, BUSY_LATER, &InOut::Memory},
        {MATCH_WORD, "cores", KEEP, BUSY_DONE, &InOut::Cores},
        {MATCH_WORD, "option", KEEP, BUSY_LATER, &InOut::Option},
        {MATCH_WORD, "hint", KEEP, BUSY_LATER, &InOut::Hint},
        {MATCH_WORD, "bk", KEEP, BUSY_LATER, &InOut::BookList},
        {MATCH_WORD, "draw", KEEP, BUSY_DONE, &InOut::DrawOffer},
        {MATCH_WORD, "nps", KEEP, BUSY_DONE, &InOut::NodeRate},
        {MATCH_WORD, "egtpath", KEEP, BUSY_LATER, &InOut::EgtPath},
        {MATCH_WORD, "help", KEEP, BUSY_LATER, &InOut::Help},
        // Words a GUI sends that need no action.
        {MATCH_WORD, "accepted", KEEP, BUSY_DONE, &InOut::Ignore},
        {MATCH_WORD, "rejected", KEEP, BUSY_DONE, &InOut::Ignore},
        {MATCH_WORD, "random", KEEP, BUSY_DONE, &InOut::Ignore},
        {MATCH_WORD, "computer", KEEP, BUSY_DONE, &InOut::Ignore},
        {MATCH_WORD, "name", KEEP, BUSY_DONE, &InOut::Ignore},
        // The periodic status request of analysis.
        {MATCH_WORD, ".", KEEP, BUSY_DONE, &InOut::Status},
    };
    for (const Command& c : kCommands) {
        bool hit = false;
        switch (c.match) {
            case MATCH_MOVE: hit = IsCoordinateMove(line); break;
            case MATCH_WHOLE: {
                const size_t n = std::strlen(c.word);
                hit = std::strncmp(line, c.word, n) == 0 && std::strcmp(line + n, "\n") == 0;
                break;
            }
            case MATCH_PREFIX: hit = std::strncmp(line, c.word, std::strlen(c.word)) == 0; break;
            case MATCH_WORD: hit = FirstWord(line, c.word); break;
        }
        if (hit) return &c;
    }
    return nullptr;
}

void InOut::ParseInput(char* line) {
    lineTime = NowMs();
    Execute(line);
    // The lines kept while the engine thought on its move follow, in the order they came.
    while (deferredCount > 0 && std::strcmp(line, "quit\n") != 0) {
        std::strcpy(line, deferred[deferredFirst]);
        deferredFirst = (deferredFirst + 1) % MAX_DEFERRED;
        --deferredCount;
        lineTime = NowMs();
        Execute(line);
    }
}

void InOut::Execute(char* line) {
    if (editing && EditLine(line)) return;
    const Command* c = FindCommand(line);
    if (c == nullptr) {
        Unknown(line);
        return;
    }
    if (c->stopsThread && game) {
        // Under "nps" a move's time is counted in nodes, which the ponder search did not count: searched afresh.
        if (c->handler == &InOut::OpponentMove && mode == MODE_NORMAL && nodeRate == 0 && game->IsPonderHit(line)) {
            PonderHitTurn(line);
            return;
        }
        game->StopST();
        ApplyPendingSettings();
    }
    (this->*(c->handler))(line);
}

void InOut::Unknown(char* line) {
    // Blank lines are ignored; any other word the engine does not know is reported in the protocol's form,
    // so that a GUI does not wait for an effect that will not come.
    const char* p = line;
    while (*p && TextScan::IsBlank(*p)) ++p;
    if (*p == 0) return;
    int n = 0;
    while (p[n] && !TextScan::IsBlank(p[n]) && n < 64) ++n;
    std::printf("Error (unknown command): %.*s\n", n, p);
}

bool InOut::Defer(const char* line) {
    if (deferredCount >= MAX_DEFERRED) return false;
    const int slot = (deferredFirst + deferredCount) % MAX_DEFERRED;
    std::strncpy(deferred[slot], line, LineReader::MAX_LINE + 1);
    deferred[slot][LineReader::MAX_LINE + 1] = 0;
    ++deferredCount;
    return true;
}

InOut::BusyAction InOut::LineWhileThinking(const char* line) {
    const Command* c = FindCommand(line);
    // Unknown words are answered after the move, in their turn.
    const BusyAction action = c ? c->busy : BUSY_LATER;
    switch (action) {
        case BUSY_DONE: {
            char copy[LineReader::MAX_LINE + 2];
            std::strncpy(copy, line, sizeof copy - 1);
            copy[sizeof copy - 1] = 0;
            (this->*(c->handler))(copy);
            break;
        }
        case BUSY_LATER:
        case BUSY_ABANDON: Defer(line); break;
        case BUSY_MOVE_NOW: break;
    }
    return action;
}

bool InOut::AbandonPending() {
    for (int i = 0; i < deferredCount; ++i) {
        const Command* c = FindCommand(deferred[(deferredFirst + i) % MAX_DEFERRED]);
        if (c && c->busy == BUSY_ABANDON) return true;
    }
    return false;
}
