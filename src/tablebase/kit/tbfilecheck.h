// The start-up check of one table file against its own header: the block index the header holds must
// begin right after it, rise block by block and end exactly at the end of the file.
#pragma once
#include <cstddef>

// True when the file at path is whole by its header; otherwise false and why (for the one line that names
// the file left out), e.g. "its blocks end at byte 9443, the file has 4721 bytes".
bool TbFileMatchesHeader(const char* path, char* why, size_t whySize);
