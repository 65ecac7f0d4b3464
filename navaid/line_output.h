// Writing a composed line to standard output in one call.
//
// One implementation per platform sits beside this header
// (line_output_posix.cc, line_output_win32.cc).
#pragma once

#include <cstddef>

// Writes length bytes of line into standard output's stdio buffer; a failed
// write shows in ferror(stdout), as with fwrite.
void write_standard_output(const char* line, size_t length);
