#include "line_output.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

// A line is a few dozen bytes, and fwrite's way into the stream buffer costs
// more than composing it. With the GNU C library the line is put straight
// into the buffer when it fits, as its putc_unlocked macro puts a character:
// the buffer's free space lies between the stream's write pointer and write
// end. A line-buffered or unbuffered stream (a terminal) keeps no free space
// there, so its lines still go through fwrite and leave as they are printed.
// Elsewhere, and whenever the line does not fit, fwrite does the work (the
// program has one thread, so the stream lock guards nothing: the unlocked
// fwrite skips it).
void write_standard_output(const char* line, size_t length) {
#ifdef __GLIBC__
  std::FILE* out = stdout;
  // Signed: after text that did not end its line, a line-buffered stream's
  // write pointer stands past its write end.
  if (out->_IO_write_end - out->_IO_write_ptr >= static_cast<ptrdiff_t>(length)) {
    std::memcpy(out->_IO_write_ptr, line, length);
    out->_IO_write_ptr += length;
    return;
  }
#endif
  fwrite_unlocked(line, 1, length, stdout);
}
