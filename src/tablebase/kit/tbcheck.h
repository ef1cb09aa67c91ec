// Start-up check of the tables found: a child process probes sample positions of every table and side,
// so that a damaged file the probing library would crash or hang on is left out before a search meets it.
#pragma once
#include "tablebase/kit/tbtable.h"

// Sets registered[side] of each table: 1 when the library answered some sample position of it.
void TbCheckTables(const char* path, int scheme, TbTable* tables, int count);
