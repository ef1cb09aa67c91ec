// The UCI command loop, "go" with its limits, stop, ponderhit and the end of a search.
#include "io/uci.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include "book/book.h"
#include "io/inout.h"
#include "io/linereader.h"
#include "io/optiontable.h"
#include "io/textscan.h"

namespace {

bool Is(const char* word, const char* name) { return strcasecmp(word, name) == 0; }

// A fixed time per move keeps back what a move costs beyond its search (at most half of it).
int MoveTimeShare(long long ms, int reserve) {
    if (ms > InOut::MAX_CLOCK_MS) ms = InOut::MAX_CLOCK_MS;
    if (ms <= 0) return 0;
    const long long overhead = ms / 2 < reserve ? ms / 2 : reserve;
    return static_cast<int>(ms - overhead);
}

int ClampClock(long long ms) { return static_cast<int>(ms < 0 ? 0 : ms > InOut::MAX_CLOCK_MS ? InOut::MAX_CLOCK_MS : ms); }

// The words that go knows; a move list after searchmoves ends at the first of them.
bool IsGoWord(const char* word) {
    static const char* const kWords[] = {"wtime", "btime", "winc",  "binc",     "movestogo",  "movetime",
                                         "depth", "nodes", "mate",  "infinite", "ponder",     "searchmoves"};
    for (const char* name : kWords)
        if (Is(word, name)) return true;
    return false;
}

}  // namespace

Uci::Uci(Game& g, LineReader& in) : game(g), input(in) {
    active = this;
    OptionTable::StoreDefaults(inout, false);
    std::snprintf(bookFile, sizeof bookFile, "%s", inout.bookPath);
    if (endPipe[0] < 0 && pipe2(endPipe, O_NONBLOCK | O_CLOEXEC) != 0) endPipe[0] = endPipe[1] = -1;
}

Uci::~Uci() {
    if (active == this) active = nullptr;
    SearchTree::searchEnded = nullptr;
    SearchTree::progressPrinter = nullptr;
    for (int& fd : endPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void Uci::SearchEnded() {
    if (endPipe[1] >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up.
        if (write(endPipe[1], &byte, 1) < 0) return;
    }
}

int Uci::WaitForLineOrEnd(int timeoutMs) {
    const int ready = input.Wait(0);
    if (ready != 0) return ready;
    pollfd fds[2] = {{input.fd, POLLIN, 0}, {endPipe[0], POLLIN, 0}};
    // Without the pipe the end of a search is looked for every millisecond.
    const int n = endPipe[0] >= 0 ? 2 : 1;
    if (n == 1 && (timeoutMs < 0 || timeoutMs > 1)) timeoutMs = 1;
    if (poll(fds, static_cast<nfds_t>(n), timeoutMs) <= 0) return 0;
    const int line = input.Wait(0);
    if (line != 0) return line;
    return n == 2 && (fds[1].revents & POLLIN) ? 2 : 0;
}

void Uci::DrainEndPipe() {
    char drain[64];
    if (endPipe[0] >= 0)
        while (read(endPipe[0], drain, sizeof drain) > 0) {
        }
}

bool Uci::IsBlankLine(const char* text) {
    for (const char* p = text; *p; ++p)
        if (!TextScan::IsBlank(*p)) return false;
    return true;
}

bool Uci::IsUciLine(const char* text) {
    const char* p = TextScan::SkipBlanks(text);
    if (std::strncmp(p, "uci", 3) != 0) return false;
    return IsBlankLine(p + 3);
}

void Uci::Run() {
    SearchTree::linePrinter = &Uci::PrintInfo;
    SearchTree::searchEnded = &Uci::SearchEnded;
    SearchTree::progressPrinter = &Uci::PrintProgress;
    inout.post = 1;
    // Outside a search the game is in force mode: setting up a position prints nothing and resigns nothing.
    inout.mode = MODE_FORCE;
    Identify();
    // A GUI sends the whole game with every position command.
    input.maxLine = MAX_LINE;
    for (;;) {
        if (searching && !WaitWhileSearching()) break;
        if (!input.ReadLine(line)) break;
        lineCut = input.skipping;
        if (!Command(line)) break;
    }
    // The end of input ends a search as "quit" does.
    EndSearch();
    input.maxLine = LineReader::MAX_LINE;
}

bool Uci::WaitWhileSearching() {
    while (searching) {
        int timeout = -1;
        if (!holding) {
            if (!threadStarted || !game.SearchRunning()) {
                Finish();
                break;
            }
            if (hasDeadline) {
                const int64_t left = deadline - NowMs();
                if (left <= 0) {
                    Finish();
                    break;
                }
                timeout = left > INT_MAX ? INT_MAX : static_cast<int>(left);
            }
        }
        const int r = WaitForLineOrEnd(timeout);
        if (r == 1) return true;
        if (r < 0) return false;
        // The search is over: its thread only has to be joined.
        if (r == 2) {
            if (!holding) {
                Finish();
                break;
            }
            DrainEndPipe();
        }
    }
    return input.Wait(-1) > 0;
}

void Uci::Tokenize() {
    tokenCount = 0;
    char* p = line;
    while (*p && tokenCount < MAX_TOKENS) {
        while (*p && TextScan::IsBlank(*p)) *p++ = 0;
        if (!*p) break;
        tokens[tokenCount++] = p;
        while (*p && !TextScan::IsBlank(*p)) ++p;
    }
}

bool Uci::Command(const char* text) {
    std::snprintf(raw, sizeof raw, "%s", text);
    if (text != line) std::snprintf(line, sizeof line, "%s", text);
    Tokenize();
    if (debug) InfoString("received %.*s", static_cast<int>(std::strcspn(raw, "\r\n")), raw);
    // Unknown words before a command are skipped.
    for (int i = 0; i < tokenCount; ++i) {
        const char* w = tokens[i];
        if (Is(w, "uci")) {
            Identify();
        } else if (Is(w, "isready")) {
            std::fputs("readyok\n", stdout);
        } else if (Is(w, "debug")) {
            debug = !(i + 1 < tokenCount && Is(tokens[i + 1], "off"));
        } else if (Is(w, "setoption")) {
            SetOption(i + 1);
        } else if (Is(w, "help")) {
            InfoString("UCI commands: uci isready debug setoption register ucinewgame position go stop ponderhit quit");
        } else if (Is(w, "register")) {
            // The engine needs no registration.
        } else if (Is(w, "ucinewgame")) {
            EndSearch();
            NewGame();
        } else if (Is(w, "position")) {
            EndSearch();
            SetPositionCommand(i + 1);
        } else if (Is(w, "go")) {
            EndSearch();
            Go(i + 1);
        } else if (Is(w, "stop")) {
            EndSearch();
        } else if (Is(w, "ponderhit")) {
            PonderHit();
        } else if (Is(w, "quit")) {
            EndSearch();
            return false;
        } else {
            continue;
        }
        return true;
    }
    if (tokenCount > 0) InfoString("unknown command: %s", tokens[0]);
    return true;
}

void Uci::Go(int first) {
    // Limits not given stay at kAbsent.
    constexpr long long kAbsent = LLONG_MIN;
    long long wtime = kAbsent, btime = kAbsent, winc = 0, binc = 0, movestogo = 0, movetime = kAbsent,
              depth = kAbsent, nodes = kAbsent, mate = kAbsent;
    bool infinite = false, ponder = false;
    // The root moves of searchmoves: legal moves of the position, each once (so never more than fit).
    bool listGiven = false;
    Move searchMoves[SearchTree::ROOT_FILTER_SIZE];
    int searchMoveCount = 0;
    struct Limit {
        const char* name;
        long long* value;
    } limits[] = {{"wtime", &wtime}, {"btime", &btime},         {"winc", &winc},   {"binc", &binc},
                  {"movestogo", &movestogo}, {"movetime", &movetime}, {"depth", &depth}, {"nodes", &nodes},
                  {"mate", &mate}};
    for (int i = first; i < tokenCount; ++i) {
        const char* w = tokens[i];
        if (Is(w, "infinite")) {
            infinite = true;
            continue;
        }
        if (Is(w, "ponder")) {
            ponder = true;
            continue;
        }
        if (Is(w, "searchmoves")) {
            listGiven = true;
            ReadSearchMoves(i, searchMoves, searchMoveCount);
            continue;
        }
        bool known = false;
        for (const Limit& l : limits) {
            if (!Is(w, l.name)) continue;
            known = true;
            const char* p = i + 1 < tokenCount ? tokens[i + 1] : "";
            long long v;
            if (TextScan::Number(p, v) && *p == 0) {
                *l.value = v;
                ++i;
            } else {
                InfoString("go: %s needs a number", l.name);
            }
        }
        if (!known) InfoString("go: unknown word %s", w);
    }
    if (listGiven && searchMoveCount == 0) InfoString("searchmoves: no legal move listed, all moves are searched");

    searching = true;
    linesPrinted = 0;
    holding = infinite || ponder;
    pondering = ponder;
    threadStarted = false;
    hasDeadline = false;
    ponderTimeMs = -1;
    answer = NOMOVE;
    if (!positionValid) {
        InfoString("no valid position: send a position command");
        return;
    }
    const Move firstLegal = game.FirstLegalMove();
    if (firstLegal == NOMOVE) {
        std::fputs(game.position.InCheck(game.position.side) ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n",
                   stdout);
        return;
    }
    // A go with a clock or a fixed time plays; one without (depth, nodes, mate, infinite) or with a list of
    // moves asks for analysis, which the book cannot give (it knows nothing of limits or of a restriction).
    const bool play = (wtime != kAbsent || btime != kAbsent || movetime != kAbsent) && !infinite &&
                      depth == kAbsent && nodes == kAbsent && mate == kAbsent && !listGiven;
    if (ownBook && !analyseMode && book.IsOpen() && play) {
        Move bookMove = NOMOVE;
        if (book.GetNextMove(bookMove, game.position) && game.IsLegalMove(bookMove)) {
            answer = bookMove;
            InfoString("book move");
            return;
        }
    }

    const int side = game.position.side;
    const long long clock = side == WHITE ? wtime : btime;
    const long long increment = side == WHITE ? winc : binc;
    int timeMs = -1;
    // A fixed time per move is used to its end; under a clock the time share decides. Kept back per move:
    // the GUI's Move Overhead, or more when this session measured more.
    game.softTimeForMove = -1;
    inout.moveOverhead = moveOverhead > measuredOverhead ? moveOverhead : measuredOverhead;
    if (movetime != kAbsent) {
        timeMs = MoveTimeShare(movetime, inout.moveOverhead);
        game.softTimeForMove = timeMs;
    } else if (clock != kAbsent) {
        inout.levelIncrement = ClampClock(increment);
        // Moves to go count from this move on, whatever the game's length so far: with a control of
        // movestogo + ply/2 moves the time share sees exactly movestogo moves left.
        inout.levelMoves = movestogo > 0 ? static_cast<int>((movestogo > 10000 ? 10000 : movestogo) + game.ply / 2) : 0;
        timeMs = game.TimeStrategy(ClampClock(clock));
        // With pondering allowed the opponent's time is used too: a quarter more, within a tenth of the clock.
        if (ponderOption) {
            const long long room = ClampClock(clock) / 10 - timeMs;
            timeMs += static_cast<int>(room < timeMs / 4 ? (room > 0 ? room : 0) : timeMs / 4);
        }
    }
    int depthLimit = inout.maxDepth;
    if (depth != kAbsent) depthLimit = depth <= 0 ? 1 : depth >= 63 ? 64 : static_cast<int>(depth) + 1;
    if (mate != kAbsent && (depth == kAbsent || 2 * mate < depth))
        depthLimit = mate <= 0 ? 1 : mate >= 31 ? 64 : static_cast<int>(2 * mate) + 1;

    // Pondering and analysis run without the rules of play (time, a single legal move) until ponderhit or
    // stop; analysis goes on after a mate up to its depth, go mate and play end there.
    const bool analysis = wtime == kAbsent && btime == kAbsent && movetime == kAbsent;
    inout.mode = holding || analysis ? MODE_ANALYZE : MODE_NORMAL;
    SearchTree& tree = game.searchtree;
    tree.InitSearch(&game.position, &game.replist, game.fifty, game.ply, timeMs >= 0 ? timeMs : INT_MAX, 0, depthLimit,
                    game.scores[game.ply]);
    if (game.softTimeForMove >= 0) tree.softTime = game.softTimeForMove;
    game.softTimeForMove = -1;
    tree.bestMove = NOMOVE;
    for (int k = 0; k < searchMoveCount; ++k) tree.rootFilter[k] = searchMoves[k];
    tree.rootFilterCount = searchMoveCount;
    tree.nodeLimit = nodes == kAbsent ? UINT64_MAX : nodes < 0 ? 0 : static_cast<uint64_t>(nodes);
    tree.endOnMate = !analysis || mate != kAbsent || ponder;
    if (!infinite) game.LimitStrength();
    game.StartST();
    threadStarted = true;
    if (ponder) {
        ponderTimeMs = timeMs;
    } else if (!infinite && timeMs >= 0) {
        hasDeadline = true;
        deadline = NowMs() + timeMs;
    }
    measuring = hasDeadline;
    goTime = NowMs();
    grantedMs = timeMs;
}

void Uci::ReadSearchMoves(int& i, Move* list, int& count) {
    while (i + 1 < tokenCount && !IsGoWord(tokens[i + 1])) {
        const char* text = tokens[++i];
        const Move m = LegalMove(text);
        if (m == NOMOVE) {
            InfoString("searchmoves: %s is not a legal move here, skipped", text);
            continue;
        }
        bool listed = false;
        for (int k = 0; k < count && !listed; ++k) listed = list[k] == m;
        if (!listed && count < SearchTree::ROOT_FILTER_SIZE) list[count++] = m;
    }
}

void Uci::PonderHit() {
    if (!searching || !pondering) return;
    pondering = false;
    holding = false;
    inout.mode = MODE_NORMAL;
    if (ponderTimeMs >= 0) {
        hasDeadline = true;
        deadline = NowMs() + ponderTimeMs;
    }
}

void Uci::Finish() {
    searching = holding = pondering = false;
    hasDeadline = false;
    Move best = answer;
    bool searched = false;
    if (threadStarted) {
        game.StopST();
        threadStarted = false;
        // The thread has said that it ended; that news is old now.
        DrainEndPipe();
        SearchTree& tree = game.searchtree;
        tree.nodeLimit = UINT64_MAX;
        best = tree.bestMove;
        searched = game.IsLegalMove(best) && tree.RootAllowed(best);
        // A search that completed no iteration leaves no move: play the first legal one (the first listed
        // one of a restricted search).
        if (!searched) best = tree.rootFilterCount > 0 ? tree.rootFilter[0] : game.FirstLegalMove();
        if (searched) {
            game.scores[game.ply] = tree.bestScore;
            if (game.ply + 1 < Game::MAX_GAME_PLY) game.scores[game.ply + 1] = tree.bestScore;
        }
        PrintFinalInfo(best, searched);
    }
    // What the move cost beyond the time its search was granted: stopping and joining the thread, the
    // iterations that always complete, the last lines (a slowly decaying maximum, as in xboard mode).
    if (measuring) {
        const long long sample = NowMs() - goTime - grantedMs;
        const int decayed = measuredOverhead * 7 / 8;
        measuredOverhead = sample > decayed ? static_cast<int>(sample > 2000 ? 2000 : sample) : decayed;
        measuring = false;
    }
    inout.mode = MODE_FORCE;
    char text[64];
    if (IsNoMove(best) || !positionValid) {
        std::fputs("bestmove (none)\n", stdout);
        return;
    }
    char move[MOVE_TEXT] = {}, reply[MOVE_TEXT] = {};
    game.position.MoveToStringLong(best, move);
    const Move p = PonderMove(best);
    if (!IsNoMove(p)) {
        MoveStruct record;
        record.move = best;
        game.position.MakeMove(record);
        game.position.MoveToStringLong(p, reply);
        game.position.UndoMove(record);
        std::snprintf(text, sizeof text, "bestmove %s ponder %s\n", move, reply);
    } else {
        std::snprintf(text, sizeof text, "bestmove %s\n", move);
    }
    std::fputs(text, stdout);
}
