#include <cerrno>
#include <cstdint>
#include <cstring>

#include "export_input.h"
#include "export_input_platform.h"

std::FILE* read_whole(ReadPiece read, void* from, std::string& reason) {
  std::FILE* stream = file_for_whole_input(reason);
  if (stream == nullptr) return nullptr;
  static char chunk[1 << 16];
  uint64_t total = 0;
  for (;;) {
    std::ptrdiff_t got = read(from, chunk, sizeof chunk);
    if (got < 0) {
      reason = std::string("read error: ") + std::strerror(errno);
      break;
    }
    if (got == 0) {
      if (std::fflush(stream) == 0 && std::fseek(stream, 0, SEEK_SET) == 0) return stream;
      reason = std::strerror(errno);
      break;
    }
    total += static_cast<uint64_t>(got);
    if (total > MAX_STREAMED_INPUT) {
      reason = "longer than " + std::to_string(MAX_STREAMED_INPUT >> 20) +
               " MiB, the most read from a pipe or device";
      break;
    }
    auto length = static_cast<size_t>(got);
    if (std::fwrite(chunk, 1, length, stream) != length) {
      reason = std::strerror(errno);
      break;
    }
  }
  std::fclose(stream);
  return nullptr;
}
