#include "standard_output.h"

// The C library already buffers a file or pipe fully and a terminal by line.
void prepare_standard_output() {}
