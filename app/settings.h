// zendril's command line: the one Settings record its run is made from.
#pragma once

#include <cstdint>

#include "scenery_file_open.h"
#include "text_output.h"

constexpr const char* PROGRAM_NAME = "ZENDRIL";
constexpr const char* VERSION_TEXT = "1.0 10/08/93 qtm";
constexpr int RANGE_FIELD_SIZE = 80;  // bytes per raw /R field, terminator included

struct Settings {
  bool help = false;      // /?
  bool hex_dump = false;  // /D
  bool csv = false;       // /E
  bool trace = false;     // /T
  int16_t min_lat = -90;
  int16_t max_lat = 90;
  int16_t min_long = -180;
  int16_t max_long = 180;
  char input_name[80] = {};
};

// Walks every argument after the program name and sets the switches found.
// The range bounds change only where an argument holds /R.
void parse_switches(int argc, const char* const* argv, Settings& settings);

// Fills settings from the command line. Returns false when /? asks for the
// help text instead: the run prints it and ends there with status 0.
bool apply_command_line(int argc, const char* const* argv, Settings& settings);

// A decimal field as the /R switch reads it: leading blanks and tabs, an
// optional sign, digits; the exact value kept to its low 16 bits, signed.
int16_t range_field_value(const char* text);

void print_help(TextOutput& out);
