// The platform's part of standard output, beside standard_output.h and
// used only by standard_output.cc.
#pragma once

#include <cstddef>

// Writes all length bytes to standard output's descriptor. 0, or the errno
// of the failure.
int write_standard_output(void* context, const char* bytes, size_t length);
