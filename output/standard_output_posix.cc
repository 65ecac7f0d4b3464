#include "standard_output.h"

#include <unistd.h>

// The C library already buffers a file or pipe fully and a terminal by line.
bool prepare_standard_output() { return isatty(STDOUT_FILENO) == 1; }
