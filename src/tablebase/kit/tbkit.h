// The tablebase probing kit: finds the Gaviota table files of a directory, checks them, registers them
// with the Gaviota probing library and answers probes by table number, side to move and index.
// Values come in the long scale: 32767 no result, 0 draw, 32767 - n the side to move mates in n moves,
// -(32766 - n) it is mated in n moves (byte scale + or - 32640 for distances up to 126 moves).
#pragma once
#include <cstddef>

#include "tablebase/kit/tbindex.h"
#include "tablebase/kit/tbtable.h"

constexpr int TB_MAX_TABLES = 255;
constexpr int L_TB_NO_RESULT = 32767;
constexpr int L_TB_BYTE_SHIFT = 32640;
constexpr int TB_BYTE_NO_RESULT = 127;

// Opens the tables of the directory; returns the men count of the largest usable table, 0 if none.
// A second call starts again from nothing.
int IInitializeTb(const char* path);
// Gives the kit a cache of the given size: the memory handed in (the caller's until TbCloseAll) holds probe
// results in its first bytes / 2 bytes, which is all it needs to have, and the library allocates a block
// cache of the other half itself, so the size is the whole.
// Returns non-zero when the library's block cache could be set up as well. Memory known to hold only zero
// bytes (zeroed) is not written before it is used.
int FTbSetCacheSize(void* memory, size_t bytes, bool zeroed = false);
// Table number for the ten piece counters: positive for the material as it stands, negative when only
// the table with the colours exchanged exists, 0 when there is none.
int IDescFindFromCounters(const int* counters);
// Non-zero when the table can be probed with that side to move (0 white, 1 black).
int FRegisteredFun(int table, int side);
// The index function of a table for a side to move; null for a table number that is not registered.
const TbIndexer* PfnIndCalcFun(int table, int side);
// The value of the position packed in the index, in the long scale.
int L_TbtProbeTable(int table, int side, INDEX index);
// Closes the library and forgets the tables and the cache memory.
void TbCloseAll();

// Compression scheme of the registered files (0 uncompressed, 1-4 cp1-cp4), -1 before a successful start.
int TbScheme();
// The tables found by the last IInitializeTb, numbered 1 .. TbTableCount().
int TbTableCount();
const TbTable* TbTableAt(int table);
// Probe counts since the last IInitializeTb: calls of L_TbtProbeTable and those answered from the cache.
struct TbKitStats {
    unsigned long long probes = 0;
    unsigned long long cacheHits = 0;
};
TbKitStats TbStats();
// The table files the last IInitializeTb left out because they do not match their own header (cut short,
// for instance): their names and why, 0 .. TbDamagedCount() - 1.
int TbDamagedCount();
const char* TbDamagedFile(int i);
const char* TbDamagedWhy(int i);
// A long-scale value on the byte scale: 1..126 wins, -126..-1 losses, 0 draw; 127 for no result and for
// distances the byte scale cannot hold (more than 126 moves to mate, more than 125 to be mated).
int TbLongToByte(int value);
