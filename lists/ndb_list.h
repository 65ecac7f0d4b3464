// The NDB list: the fixed NDB stretch scanned record by record.
#pragma once

#include <cstdint>

#include "byte_source.h"
#include "navaid.h"
#include "scenery_file.h"

// Scans from start while the offset reached is below end, handing each NDB
// to sink; a record begun before end is read and handed on whole. in_gap
// carries the gap announcement state. Returns why the sink stopped the
// list, or GO_ON when it ran to its end (or a key ended it).
SinkAnswer list_ndbs(ByteSource& src, uint32_t start, uint32_t end, bool& in_gap,
                     RecordBuffer& record, NavaidSink sink);
