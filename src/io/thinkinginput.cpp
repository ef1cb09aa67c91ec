// The input read while the engine thinks on its own move: one line at a time, sorted by the command
// table, for the game's wait for the search.
#include "io/inout.h"

SearchSettings::InputEvent InOut::PollThinkingInput(SearchSettings& self) {
    InOut& io = static_cast<InOut&>(self);
    LineReader* in = io.input;
    if (!in) return INPUT_NONE;
    if (in->eof && !in->Ready()) return INPUT_ENDED;
    // Lines that came meanwhile are read as long as there is room to keep them.
    if (io.deferredCount >= MAX_DEFERRED) return INPUT_WAIT;
    const int ready = in->Wait(0);
    BusyAction action = BUSY_DONE;
    if (ready > 0) {
        char line[LineReader::MAX_LINE + 2];
        in->ReadLine(line);
        action = io.LineWhileThinking(line);
    }
    if (action == BUSY_ABANDON) return INPUT_ABANDON;
    if (action == BUSY_MOVE_NOW) return INPUT_MOVE_NOW;
    return ready != 0 ? INPUT_READ : INPUT_WAIT;
}

bool InOut::AbandonPendingInput(SearchSettings& self) {
    InOut& io = static_cast<InOut&>(self);
    return io.input && io.AbandonPending();
}
