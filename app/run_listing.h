// One run of the listing: the report frame around the VOR and NDB lists.
#pragma once

#include "reading.h"

constexpr int EXIT_LISTED = 0;
constexpr int EXIT_CANNOT_OPEN = 1;
constexpr int EXIT_READ_ERROR = 1;

// Prints the whole report of world3.bgl for listing.settings. Returns the
// exit status: EXIT_LISTED, EXIT_CANNOT_OPEN when the file cannot be opened,
// or EXIT_READ_ERROR (with one line on standard error) when reading it failed.
int run_listing(Listing& listing);

// Flushes and closes standard output. A write that failed (a full disk, a
// closed descriptor) turns status into 1 with one line on standard error.
int finish_output(int status);
