#include "standard_output.h"
#include "standard_output_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// The export's stream keeps the C library's buffering: full for a file or
// pipe, by line for a terminal.
bool prepare_standard_output() { return isatty(STDOUT_FILENO) == 1; }

bool standard_output_allows_key_stop() {
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) != 0) return false;
  return S_ISREG(st.st_mode) || S_ISCHR(st.st_mode);
}

int write_standard_output(void*, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return 0;
}
