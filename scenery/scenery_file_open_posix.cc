#include "scenery_file_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_ascii_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (ascii_lower(*a) != ascii_lower(*b)) return false;
  return *a == *b;
}

constexpr const char* NOT_REGULAR = "not a regular file";

std::FILE* open_regular_file(const char* name, const char*& reason) {
  // O_NONBLOCK so that opening a FIFO of that name returns at once.
  int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : NOT_REGULAR;
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags != -1) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    reason = std::strerror(errno);
    close(fd);
  }
  return stream;
}

std::FILE* open_regular_file(const char* name) {
  const char* reason = nullptr;
  return open_regular_file(name, reason);
}

}  // namespace

std::FILE* open_scenery_file(const char* name) {
  if (std::FILE* stream = open_regular_file(name)) return stream;

  // Of several names that match, take the least in byte order, so that the
  // choice does not depend on the order of the directory.
  DIR* dir = opendir(".");
  if (dir == nullptr) return nullptr;
  char best[NAME_MAX + 1] = {};
  while (const dirent* entry = readdir(dir)) {
    if (!same_ignoring_ascii_case(entry->d_name, name)) continue;
    if (std::strlen(entry->d_name) > NAME_MAX) continue;
    std::FILE* probe = open_regular_file(entry->d_name);
    if (probe == nullptr) continue;
    std::fclose(probe);
    if (best[0] == '\0' || std::strcmp(entry->d_name, best) < 0) std::strcpy(best, entry->d_name);
  }
  closedir(dir);
  return best[0] != '\0' ? open_regular_file(best) : nullptr;
}

std::FILE* open_scenery_path(const char* path, const char*& reason) {
  return open_regular_file(path, reason);
}
