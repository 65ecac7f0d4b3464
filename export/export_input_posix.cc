#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "export_input.h"
#include "scenery_file_open.h"

namespace {

bool write_all(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t wrote = write(fd, bytes, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    count -= static_cast<size_t>(wrote);
  }
  return true;
}

// All of fd, up to the limit, in a file that lives in memory (an unnamed
// temporary file where the system has none), read from its start.
std::FILE* read_whole(int fd, std::string& reason) {
  int flags = fcntl(fd, F_GETFL);
  if (flags != -1 && (flags & O_NONBLOCK) != 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  int held = memfd_create("zendril-export input", MFD_CLOEXEC);
  std::FILE* stream = held >= 0 ? fdopen(held, "w+b") : std::tmpfile();
  if (stream == nullptr) {
    reason = std::strerror(errno);
    if (held >= 0) close(held);
    return nullptr;
  }
  static char chunk[1 << 16];
  uint64_t total = 0;
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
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
    if (!write_all(fileno(stream), chunk, static_cast<size_t>(got))) {
      reason = std::strerror(errno);
      break;
    }
  }
  std::fclose(stream);
  return nullptr;
}

}  // namespace

std::FILE* open_export_input(const std::string& path, std::string& reason) {
  if (path == "-") return read_whole(STDIN_FILENO, reason);
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    // A FIFO waits for its writer, as cat waits.
    int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      reason = std::strerror(errno);
      return nullptr;
    }
    std::FILE* stream = read_whole(fd, reason);
    close(fd);
    return stream;
  }
  const char* why = "cannot open";
  std::FILE* stream = open_scenery_path(path.c_str(), why);
  if (stream == nullptr) reason = why;
  return stream;
}
