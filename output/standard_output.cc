#include "standard_output.h"
#include "standard_output_platform.h"

#include <cerrno>

void use_standard_output(TextOutput& out, bool terminal) {
  out.deliver = write_standard_output;
  out.context = nullptr;
  out.each_line = terminal;
}

bool close_standard_output(TextOutput& out, int& cause) {
  bool written = flush_text(out);
  int stream_cause = 0;
  // Nothing went through the stream: closing it closes the descriptor, and
  // says whether that failed.
  bool closed = close_standard_stream(stream_cause);
  cause = !written ? out.error : stream_cause;
  return written && closed;
}

std::FILE* standard_output_stream() { return stdout; }

bool flush_stream(std::FILE* stream, int& cause) {
  // A write that failed earlier left its cause in errno: nothing since has
  // failed, and stdio may have dropped the buffer, so the flush below can
  // succeed with nothing left to say why.
  cause = std::ferror(stream) ? errno : 0;
  errno = 0;
  bool failed = std::fflush(stream) != 0;
  if (failed && errno != 0) cause = errno;
  if (std::ferror(stream)) failed = true;
  return !failed;
}

bool close_standard_stream(int& cause) {
  bool failed = !flush_stream(stdout, cause);
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    cause = errno;
  }
  return !failed;
}
