// The pipe driver of the protocol tests, built into this test program too (for the engine and stockfish).
#include "io/engine_process.cpp"
