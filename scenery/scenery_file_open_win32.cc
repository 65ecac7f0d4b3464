// Opening world3.bgl on Windows. Names there ignore case already, so the
// exact name finds WORLD3.BGL too.
#include "scenery_file_open.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Why the last Win32 call failed, in the system's words, without the line
// end it brings.
const char* system_reason(DWORD error) {
  static char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == ' ' || text[length - 1] == '.'))
    --length;
  if (length == 0) return "cannot open";
  text[length] = '\0';
  return text;
}

}  // namespace

std::FILE* open_scenery_file(const char* name) {
  const char* reason = nullptr;
  return open_scenery_path(name, reason);
}

std::FILE* open_scenery_path(const char* name, const char*& reason) {
  // One open, then questions to that handle: nothing can swap the file
  // between the check and the read. A directory does not open without
  // FILE_FLAG_BACKUP_SEMANTICS; a device or pipe of that name is refused.
  // Only a disk file counts, as on POSIX: a link named world3.bgl may lead
  // to a named pipe or a device (NUL, a serial port, the console), and
  // reading one would wait on its writer or the keyboard, or read on without
  // end, where the listing seeks to chains by offset. Its file information
  // need not tell: ask for the type.
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = system_reason(GetLastError());
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "not a regular file";
    CloseHandle(file);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd == -1) {
    reason = "cannot open";
    CloseHandle(file);
    return nullptr;
  }
  // The descriptor owns the handle from here, and the stream the descriptor.
  std::FILE* stream = _fdopen(fd, "rb");
  if (stream == nullptr) {
    reason = "cannot open";
    _close(fd);
  }
  return stream;
}
