// Opening world3.bgl on Windows. Names there ignore case already, so the
// exact name finds WORLD3.BGL too.
#include "scenery_file_open.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

std::FILE* open_scenery_file(const char* name) {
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
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(file);
    return nullptr;
  }
  // The descriptor owns the handle from here, and the stream the descriptor.
  std::FILE* stream = _fdopen(fd, "rb");
  if (stream == nullptr) _close(fd);
  return stream;
}
