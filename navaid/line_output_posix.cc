#include "line_output.h"

#include <cstdio>

// The program has one thread, so the stream lock that fwrite takes for
// every line guards nothing; the C library's unlocked fwrite skips it.
void write_standard_output(const char* line, size_t length) {
  fwrite_unlocked(line, 1, length, stdout);
}
