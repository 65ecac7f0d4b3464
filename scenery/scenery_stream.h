// Repositioning and measuring the scenery file's stream. Chain starts reach past 2 GiB
// (and up to 4 GiB + 128 for a negative index value), beyond the C library's
// long offsets where long is 32 bits.
#pragma once

#include <cstdint>
#include <cstdio>

// Moves `stream` to `offset` from the start of the file. Returns false when
// the stream could not be moved there; its position is then unspecified.
bool seek_stream(std::FILE* stream, uint64_t offset);

// The length of the file under `stream`, in 64 bits everywhere, or -1 when
// it cannot be told (a pipe). The stream is left where it stood.
int64_t stream_length(std::FILE* stream);
