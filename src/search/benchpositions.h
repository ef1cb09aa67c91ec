// The benchmark positions: the initial position and 63 middle-game and end-game positions, ended by "".
#pragma once

extern const char* const kBenchPositions[];
