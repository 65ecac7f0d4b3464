// The NDB list: the fixed NDB stretch scanned record by record.
#pragma once

#include <cstdint>

#include "byte_source.h"
#include "navaid_line.h"

struct Settings;

// Scans from start while the offset reached is below end; a record begun
// before end is read and listed whole. Leaves the number printed in
// navaid.list_count. in_gap carries the gap announcement state.
void list_ndbs(ByteSource& src, uint32_t start, uint32_t end, int ndb_extra, bool& in_gap,
               NavaidBuffers& navaid, const Settings& settings);
