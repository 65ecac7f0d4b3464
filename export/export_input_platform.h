// The platform's part of the export's input, beside export_input.h and
// used only by its implementations.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Reads up to size bytes from `from` into `into`: how many, 0 at its end,
// -1 on a read error (errno tells which).
using ReadPiece = std::ptrdiff_t (*)(void* from, char* into, size_t size);

// A file for a stream read whole, open for writing and reading back, that
// lives in memory as far as the system allows and is gone once closed; nullptr,
// with why in reason, when there is none.
std::FILE* file_for_whole_input(std::string& reason);

// All that `read` gives, up to MAX_STREAMED_INPUT, in a file from
// file_for_whole_input, read from its start; nullptr with why in reason.
std::FILE* read_whole(ReadPiece read, void* from, std::string& reason);
