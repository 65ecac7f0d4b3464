#include "standard_output.h"

#include <cerrno>
#include <cstdio>

bool close_standard_output(int& cause) {
  // A write that failed earlier left its cause in errno: nothing since has
  // failed, and stdio may have dropped the buffer, so the flush below can
  // succeed with nothing left to say why.
  cause = std::ferror(stdout) ? errno : 0;
  errno = 0;
  bool failed = std::fflush(stdout) != 0;
  if (failed && errno != 0) cause = errno;
  if (std::ferror(stdout)) failed = true;
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    cause = errno;
  }
  return !failed;
}
