#include "scenery_stream.h"

#include <cstdint>

// long is 32 bits on Windows: fseek would take any offset from 2 GiB on as
// negative, fail, and leave the stream where it stood.
bool seek_stream(std::FILE* stream, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) == 0;
}

// ftell fails there past 2 GiB, and a file's length would read as unknown.
int64_t stream_length(std::FILE* stream) {
  const __int64 place = _ftelli64(stream);
  int64_t length = -1;
  if (_fseeki64(stream, 0, SEEK_END) == 0) length = _ftelli64(stream);
  if (place >= 0) _fseeki64(stream, place, SEEK_SET);
  return length;
}
