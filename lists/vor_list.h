// The VOR list: the 195-channel index walked in channel order, each chain
// read from its start to the separator after its first VOR.
#pragma once

#include "byte_source.h"
#include "navaid.h"
#include "scenery_file.h"

// What the VOR list notes besides navaids, to the byte source's notes
// (which any of these needs).
struct ListNotes {
  bool chains = false;        // /D: each chain's head, and a line for each separator record
  bool record_bytes = false;  // /D without /E: the separator's bytes on that line
  bool null_records = false;  // /T: "Null" for each null record
};

// Hands each VOR of the index's chains to sink, in channel order, reading
// each record into record. Returns why the sink stopped the list, or GO_ON
// when it ran to its end (or a key ended it).
SinkAnswer list_vors(ByteSource& src, const HeaderBlock& header, RecordBuffer& record,
                     const ListNotes& notes, NavaidSink sink);
