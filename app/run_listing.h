// One run of zendril: the report frame around the VOR and NDB lists.
#pragma once

#include "navaid_line.h"
#include "reading.h"
#include "settings.h"
#include "text_output.h"

constexpr int EXIT_LISTED = 0;
constexpr int EXIT_CANNOT_OPEN = 1;
constexpr int EXIT_READ_ERROR = 1;

// Everything a run owns. The program keeps a single instance; a fresh one
// starts a run from the program's initial state.
struct ZendrilRun {
  Settings settings;
  Listing listing;
  LineSink lines;  // the reading's sink: the report's lines
};

// Sets run.listing up as run.settings ask: the notes of /D and /T to out,
// and each navaid to run.lines, whose lines go to out. run_listing does it
// once the file is open.
void set_up_reading(ZendrilRun& run, TextOutput& out);

// Prints the whole report of world3.bgl for run.settings to out. Returns the
// exit status: EXIT_LISTED, EXIT_CANNOT_OPEN when the file cannot be opened,
// or EXIT_READ_ERROR (with one line on standard error) when reading it failed.
int run_listing(ZendrilRun& run, TextOutput& out);

// Flushes out and closes standard output. A write that failed (a full disk,
// a closed descriptor) turns status into 1 with one line on standard error.
int finish_output(TextOutput& out, int status);
