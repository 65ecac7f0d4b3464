// Standard output: the one place, besides each program's main, that names
// it. zendril writes its report through a TextOutput of its own; the export
// writes its formats to a stdio stream.
//
// One implementation per platform sits beside this header
// (standard_output_posix.cc, standard_output_win32.cc).
#pragma once

#include <cstddef>
#include <cstdio>

#include "text_output.h"

// Sets standard output up before anything is printed. Returns true when it
// is a terminal or console: lines then leave as they are printed, and each
// takes time.
bool prepare_standard_output();

// Whether a key may stop the run: not when standard output is a pipe, FIFO
// or socket, which may lead to a pager that reads the same terminal or
// console (both would take each other's keys and modes); only when it is the
// terminal itself, a file or a device like /dev/null.
bool standard_output_allows_key_stop();

// Makes out write to standard output: straight to the descriptor, each line
// at once on a terminal. On Windows each LF leaves as CR LF, as the DOS
// program wrote it.
void use_standard_output(TextOutput& out, bool terminal);

// Flushes out and closes standard output. False when a write failed (a full
// disk, a closed descriptor), with its errno in cause (0 when unknown).
bool close_standard_output(TextOutput& out, int& cause);

// The export's standard output, as a stdio stream in binary mode, and its
// close: false when a write failed, with its errno in cause.
std::FILE* standard_output_stream();
bool close_standard_stream(int& cause);

// Flushes any stream: false when a write to it failed, now or before, with
// its errno in cause (0 when stdio kept none).
bool flush_stream(std::FILE* stream, int& cause);
