// Opening world3.bgl on Windows, built natively over a stand-in of the Win32
// and C runtime calls it makes (stand_in/): the test plays the system, and
// answers with what wine never gives for a name in a directory, a handle of
// a pipe or a device whose file information can still be read.
#include <gtest/gtest.h>

#include <cstring>

#include "scenery_file_open_win32.cc"  // the file under test

namespace {

const HANDLE kFile = reinterpret_cast<HANDLE>(uintptr_t{0x30});
constexpr int kDescriptor = 7;

// What the system says of the handle, and what was done with it.
DWORD file_type = FILE_TYPE_DISK;
DWORD attributes = FILE_ATTRIBUTE_NORMAL;
int handles_closed = 0;
std::FILE* stream_made = nullptr;

}  // namespace

HANDLE CreateFileA(const char* name, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD, HANDLE) {
  return std::strcmp(name, "world3.bgl") == 0 ? kFile : INVALID_HANDLE_VALUE;
}

DWORD GetFileType(HANDLE file) { return file == kFile ? file_type : FILE_TYPE_UNKNOWN; }

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  if (file != kFile) return FALSE;
  *info = BY_HANDLE_FILE_INFORMATION{};
  info->dwFileAttributes = attributes;
  info->nNumberOfLinks = 1;
  return TRUE;
}

BOOL CloseHandle(HANDLE file) {
  if (file == kFile) ++handles_closed;
  return TRUE;
}

int _open_osfhandle(intptr_t handle, int) {
  return reinterpret_cast<HANDLE>(handle) == kFile ? kDescriptor : -1;
}

std::FILE* _fdopen(int fd, const char*) {
  if (fd != kDescriptor) return nullptr;
  stream_made = std::tmpfile();
  return stream_made;
}

int _close(int) { return 0; }

DWORD GetLastError() { return 2; }

DWORD FormatMessageA(DWORD, const void*, DWORD, DWORD, char* buffer, DWORD size, void*) {
  std::snprintf(buffer, size, "The system cannot find the file specified.\r\n");
  return static_cast<DWORD>(std::strlen(buffer));
}

namespace {

TEST(SceneryFileOpenWin32, OnlyADiskFileOpens) {
  const struct {
    const char* what;
    DWORD type;
    DWORD attributes;
    bool opens;
  } cases[] = {
      {"a file on a disk", FILE_TYPE_DISK, FILE_ATTRIBUTE_NORMAL, true},
      {"a directory", FILE_TYPE_DISK, FILE_ATTRIBUTE_DIRECTORY, false},
      {"a named pipe", FILE_TYPE_PIPE, FILE_ATTRIBUTE_NORMAL, false},
      {"a device", FILE_TYPE_CHAR, FILE_ATTRIBUTE_NORMAL, false},
      {"a handle of no known type", FILE_TYPE_UNKNOWN, FILE_ATTRIBUTE_NORMAL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    file_type = c.type;
    attributes = c.attributes;
    handles_closed = 0;
    stream_made = nullptr;
    std::FILE* stream = open_scenery_file("world3.bgl");
    if (c.opens) {
      EXPECT_NE(stream, nullptr);
      EXPECT_EQ(stream, stream_made);
      EXPECT_EQ(handles_closed, 0);  // the stream owns it now
    } else {
      EXPECT_EQ(stream, nullptr);
      EXPECT_EQ(handles_closed, 1) << "the handle refused must be closed";
    }
    if (stream != nullptr) std::fclose(stream);
  }
}

}  // namespace
