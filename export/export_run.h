// zendril-export's run, from the command line to its last message, in the
// steps a fuzz target takes one by one.
#pragma once

#include <cstdio>

#include "export_options.h"

constexpr int EXIT_EXPORTED = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXPORT_GOES_ON = -1;

// The whole run, as main has it; the exit status.
int run_export(int argc, char** argv);

// Reads the command line into options and checks it against the format:
// EXPORT_GOES_ON, or EXIT_USAGE with the problem in messages.
int prepare_export(int argc, char** argv, ExportOptions& options, std::FILE* messages);

// Reads the input and writes the export that options ask for (not --help
// or --version), its one-line messages to messages; the exit status.
int export_navaids(const ExportOptions& options, std::FILE* messages);
