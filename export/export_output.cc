#include "export_output.h"

#include <cerrno>
#include <cstring>

bool close_standard_output(std::string& error) {
  // A write that failed earlier left its cause in errno; stdio may have
  // dropped the buffer since, so the flush below can succeed silently.
  int cause = std::ferror(stdout) ? errno : 0;
  errno = 0;
  bool failed = std::fflush(stdout) != 0;
  if (failed && errno != 0) cause = errno;
  if (std::ferror(stdout)) failed = true;
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    cause = errno;
  }
  if (!failed) return true;
  error = cause != 0 ? std::strerror(cause) : "write error";
  return false;
}

bool close_in_place(ExportOutput& output, std::string& error) {
  std::FILE* stream = output.stream;
  output.stream = nullptr;
  if (stream == stdout) return close_standard_output(error);
  int cause = std::ferror(stream) ? (errno != 0 ? errno : EIO) : 0;
  if (std::fflush(stream) != 0 && cause == 0) cause = errno;
  if (std::fclose(stream) != 0 && cause == 0) cause = errno;
  if (cause == 0) return true;
  error = std::strerror(cause);
  return false;
}
