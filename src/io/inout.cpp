// Settings defaults; the configuration file and the command interpreter.
#include "io/inout.h"

InOut inout;

InOut::InOut() { std::setvbuf(stdout, nullptr, _IONBF, 0); }
