// The shared last step of both lists: the range filter, the count, and the
// navaid's line in the text report or as CSV.
#pragma once

#include <cstdint>
#include <cstdio>

#include "navaid_texts.h"
#include "scenery_file.h"

struct Settings;

enum class NavaidKind { VOR, NDB };

constexpr int VOR_DUMP_COUNT = 15;         // leading record bytes dumped under /D
constexpr int NDB_DUMP_COUNT = NDB_EXTRA;  // 12
// A text-report line never exceeds 68 characters; the buffer also holds its
// /D dump, ILS note and newline, or a CSV line, with room to spare for texts
// copied eight bytes at a time.
constexpr int LINE_BUFFER_SIZE = 192;

// Where a navaid's line is composed whole before it is written. Left
// uninitialised: every line writes what it then prints.
struct LineBuffer {
  char chars[LINE_BUFFER_SIZE];
};

struct NavaidBuffers;

// The end of each navaid that lies in the range box: zendril's line in the
// report or as CSV, or a format of the export. context is the sink's own.
// take returns the number of lines it printed on standard output, which
// count toward the keyboard's next question.
struct NavaidSink {
  int (*take)(void* context, NavaidKind kind, const NavaidBuffers& navaid,
              const Settings& settings);
  void* context;
};

// zendril's end of a navaid: its report line (with the /D dump and the ILS
// note) or its CSV line, and the newline, on standard output. Returns the
// lines printed: 2 for a VOR with an ILS in the text report, else 1.
int print_navaid_line(void* context, NavaidKind kind, const NavaidBuffers& navaid,
                      const Settings& settings);

// What the current navaid has been read and formatted into, where it goes,
// and the count of navaids listed in the current list. The count never
// wraps, for any file.
struct NavaidBuffers {
  RecordBuffer record;
  TextField field;
  NavaidTexts texts;
  int channel = 0;  // a VOR's index channel
  NavaidSink sink = {print_navaid_line, nullptr};
  int64_t list_count = 0;
};

// Prints each of the first count bytes as "%02X " to out, unless /E is set.
void dump_bytes(std::FILE* out, const uint8_t* bytes, int count, const Settings& settings);

// Handles the navaid just read into navaid: when it lies in the range box,
// counts it and hands it to navaid.sink. Returns the number of lines the
// sink printed on standard output (0 outside the box).
inline int list_navaid(NavaidKind kind, NavaidBuffers& navaid, const Settings& settings) {
  if (!in_range(navaid.texts, settings)) return 0;
  ++navaid.list_count;
  return navaid.sink.take(navaid.sink.context, kind, navaid, settings);
}
