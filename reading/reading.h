// The reading both programs share: world3.bgl's VOR index and NDB stretch,
// each navaid handed to the sink in listing.navaid.
#pragma once

#include <cstdio>

#include "byte_source.h"
#include "navaid_line.h"
#include "scenery_file.h"
#include "settings.h"

// Everything one reading owns. A program keeps a single instance; a fresh
// one starts a reading from the program's initial state.
struct Listing {
  Settings settings;
  HeaderBlock header;
  ByteSource source;
  NavaidBuffers navaid;
  bool in_gap = false;  // the NDB scan is inside a run of gap records
};

// start_reading takes over an open world3.bgl and loads its header block;
// the two lists then hand each navaid in the box to listing.navaid.sink,
// VORs in channel order, then NDBs; finish_reading closes the file and
// returns the errno of the first read that failed, or 0.
void start_reading(Listing& listing, std::FILE* stream);
void read_vor_list(Listing& listing);
void read_ndb_list(Listing& listing);
int finish_reading(Listing& listing);
