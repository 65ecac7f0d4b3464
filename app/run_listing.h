// One run of the listing: the report frame around the VOR and NDB lists.
#pragma once

#include "byte_source.h"
#include "navaid_line.h"
#include "scenery_file.h"
#include "settings.h"

// Everything one run owns. The program keeps a single instance; a fresh one
// starts a run from the program's initial state.
struct Listing {
  Settings settings;
  HeaderBlock header;
  ByteSource source;
  NavaidBuffers navaid;
  bool in_gap = false;  // the NDB scan is inside a run of gap records
};

constexpr int EXIT_LISTED = 0;
constexpr int EXIT_CANNOT_OPEN = 1;
constexpr int EXIT_READ_ERROR = 1;

// Prints the whole report of world3.bgl for listing.settings. Returns the
// exit status: EXIT_LISTED, EXIT_CANNOT_OPEN when the file cannot be opened,
// or EXIT_READ_ERROR (with one line on standard error) when reading it failed.
int run_listing(Listing& listing);

// The reading both programs share. start_reading takes over an open
// world3.bgl and loads its header block; the two lists then hand each navaid
// in the box to listing.navaid.sink, VORs in channel order, then NDBs;
// finish_reading closes the file and returns the errno of the first read
// that failed, or 0. zendril prints its report frame around the lists.
void start_reading(Listing& listing, std::FILE* stream);
void read_vor_list(Listing& listing);
void read_ndb_list(Listing& listing);
int finish_reading(Listing& listing);

// Flushes and closes standard output. A write that failed (a full disk, a
// closed descriptor) turns status into 1 with one line on standard error.
int finish_output(int status);
