// The input read while the engine thinks on its own move: one line at a time, sorted by the command
// table, for the game's wait for the search.
#include "io/inout.h"

SearchSettings::InputEvent InOut::PollThinkingInput(SearchSettings& self) {
    InOut& io = static_cast<InOut&>(self);
    LineReader* in = io.input;
    if (!in) return INPUT_NONE;
    // A test command runs to its end when its input ends: its output is what the reader waits for.
    if (in->eof && !in->Ready()) return io.testCommand ? INPUT_NONE : INPUT_ENDED;
    // Lines that came meanwhile are read as long as there is room to keep them.
    if (io.deferredCount >= MAX_DEFERRED) return INPUT_WAIT;
    const int ready = in->Wait(0);
    BusyAction action = BUSY_DONE;
    if (ready > 0) {
        // The lines of a script that were already there when a test command began wait behind it.
        const bool early = io.testCommand && in->NextLineOffset() < io.testMark;
        char line[LineReader::MAX_LINE + 2];
        in->ReadLine(line);
        if (early) {
            io.Defer(line);
            return INPUT_READ;
        }
        action = io.LineWhileThinking(line);
    }
    if (action == BUSY_ABANDON) return INPUT_ABANDON;
    if (action == BUSY_MOVE_NOW) return INPUT_MOVE_NOW;
    if (ready < 0 && io.testCommand) return INPUT_NONE;
    return ready != 0 ? INPUT_READ : INPUT_WAIT;
}

bool InOut::AbandonPendingInput(SearchSettings& self) {
    InOut& io = static_cast<InOut&>(self);
    // The kept lines came before a test command began: they wait for it.
    return io.input && !io.testCommand && io.AbandonPending();
}

void InOut::BeginTestCommand() {
    testCommand = true;
    testMark = input ? input->Mark() : 0;
}
