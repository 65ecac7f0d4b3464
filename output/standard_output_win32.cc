#include "standard_output.h"
#include "standard_output_platform.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>

// The Windows C runtime writes each print call to a file, pipe or device at
// once: a system call per line, and a failure that ferror remembers without
// its cause. Only the console keeps that, so that lines show as they come.
// Standard output stays in text mode: each newline leaves as CR LF, as the
// DOS program wrote it.
bool prepare_standard_output() {
  DWORD mode = 0;
  if (GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))), &mode)) return true;
  std::setvbuf(stdout, nullptr, _IOFBF, 16384);
  return false;
}

bool standard_output_allows_key_stop() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == INVALID_HANDLE_VALUE || output == nullptr) return false;
  DWORD type = GetFileType(output);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR;
}

// The runtime's own write turns each LF into CR LF in text mode.
int write_standard_output(void*, const char* bytes, size_t length) {
  while (length > 0) {
    unsigned now = length < INT_MAX / 2 ? static_cast<unsigned>(length) : INT_MAX / 2;
    int written = _write(_fileno(stdout), bytes, now);
    if (written < 0) return errno != 0 ? errno : EIO;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return 0;
}
