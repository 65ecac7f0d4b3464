// The shared last step of both lists: the range filter, the count, and the
// navaid's line in the text report or as CSV.
#pragma once

#include <cstdint>

#include "navaid_texts.h"
#include "scenery_file.h"

struct Settings;

enum class NavaidKind { VOR, NDB };

constexpr int VOR_DUMP_COUNT = 15;         // leading record bytes dumped under /D
constexpr int NDB_DUMP_COUNT = NDB_EXTRA;  // 12
constexpr int LINE_BUFFER_SIZE = 80;       // a composed line never exceeds 68 characters

struct LineBuffer {
  char chars[LINE_BUFFER_SIZE] = {};
};

// What the current navaid has been read and formatted into, and the count of
// navaids printed in the current list. The count never wraps, for any file.
struct NavaidBuffers {
  RecordBuffer record;
  TextField field;
  NavaidTexts texts;
  LineBuffer line;
  int64_t list_count = 0;
};

// Prints each of the first count bytes as "%02X ", unless /E is set.
void dump_bytes(const uint8_t* bytes, int count, const Settings& settings);

// Handles the navaid just read into navaid: when it lies in the range box,
// counts it and prints its line. Returns the number of lines printed: 0
// outside the box, 2 for a VOR with an ILS in the text report, else 1.
int list_navaid(NavaidKind kind, NavaidBuffers& navaid, const Settings& settings);
