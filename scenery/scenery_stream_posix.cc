#include "scenery_stream.h"

#include <sys/types.h>

#include <limits>

bool seek_stream(std::FILE* stream, uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
  return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int64_t stream_length(std::FILE* stream) {
  const off_t place = ftello(stream);
  int64_t length = -1;
  if (fseeko(stream, 0, SEEK_END) == 0) length = ftello(stream);
  if (place >= 0) fseeko(stream, place, SEEK_SET);
  return length;
}
