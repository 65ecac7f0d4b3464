#include "scenery_stream.h"

#include <cstdint>

// long is 32 bits on Windows: fseek would take any offset from 2 GiB on as
// negative, fail, and leave the stream where it stood.
bool seek_stream(std::FILE* stream, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) == 0;
}
