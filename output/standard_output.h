// Setting up standard output for the report before anything is printed.
#pragma once

// Gives standard output a full buffer when it is a file or a pipe, so that
// the report leaves in large writes and a failed write is still known, with
// its cause, when the run flushes at the end. The terminal or console keeps
// the platform's own buffering. Returns true when standard output is a
// terminal or console: its lines then leave as they are printed, and each
// takes time.
bool prepare_standard_output();

// Flushes and closes standard output. False when a write failed (a full
// disk, a closed descriptor), with its errno in cause (0 when unknown).
bool close_standard_output(int& cause);
