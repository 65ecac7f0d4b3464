#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "export_input.h"
#include "scenery_file_open.h"

namespace {

// A temporary file that the system keeps in memory as far as it can and
// deletes once closed, open for writing and reading back.
std::FILE* temporary_file(std::string& reason) {
  char folder[MAX_PATH], name[MAX_PATH];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder || GetTempFileNameA(folder, "zei", 0, name) == 0) {
    reason = "cannot make a temporary file";
    return nullptr;
  }
  HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(name);
    reason = "cannot make a temporary file";
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  std::FILE* stream = fd != -1 ? _fdopen(fd, "w+b") : nullptr;
  if (stream == nullptr) {
    if (fd != -1) {
      _close(fd);
    } else {
      CloseHandle(file);
    }
    reason = "cannot make a temporary file";
  }
  return stream;
}

std::FILE* read_whole(std::FILE* in, std::string& reason) {
  std::FILE* stream = temporary_file(reason);
  if (stream == nullptr) return nullptr;
  static char chunk[1 << 16];
  uint64_t total = 0;
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof chunk, in);
    total += got;
    if (total > MAX_STREAMED_INPUT) {
      reason = "longer than " + std::to_string(MAX_STREAMED_INPUT >> 20) +
               " MiB, the most read from a pipe or device";
      break;
    }
    if (got > 0 && std::fwrite(chunk, 1, got, stream) != got) {
      reason = std::strerror(errno);
      break;
    }
    if (got < sizeof chunk) {
      if (std::ferror(in)) {
        reason = std::string("read error: ") + std::strerror(errno);
        break;
      }
      if (std::fflush(stream) == 0 && std::fseek(stream, 0, SEEK_SET) == 0) return stream;
      reason = std::strerror(errno);
      break;
    }
  }
  std::fclose(stream);
  return nullptr;
}

}  // namespace

std::FILE* open_export_input(const std::string& path, std::string& reason) {
  if (path == "-") {
    _setmode(_fileno(stdin), _O_BINARY);
    return read_whole(stdin, reason);
  }
  const char* why = "cannot open";
  std::FILE* stream = open_scenery_path(path.c_str(), why);
  if (stream == nullptr) reason = why;
  return stream;
}
