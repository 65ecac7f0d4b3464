#include "line_output.h"

#include <cstdio>

// The Windows C runtime has no unlocked fwrite; text mode turns each LF
// into CR LF here.
void write_standard_output(const char* line, size_t length) {
  std::fwrite(line, 1, length, stdout);
}
