// The settings object and its construction.
#include "io/inout.h"

InOut inout;
SearchSettings& settings = inout;

InOut::InOut() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    pollInput = &InOut::PollThinkingInput;
    abandonPending = &InOut::AbandonPendingInput;
    OptionTable::StoreDefaults(*this, true);
}
