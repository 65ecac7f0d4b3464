// The seam between the reading and what is made of it: each navaid the
// lists read, decoded once into a plain value and handed to a sink, which
// answers whether the reading goes on. The sink never sees the command line
// or the reader's buffers; zendril's prints the report's line, the export's
// writes a format.
#pragma once

#include <cstdint>

#include "scenery_file.h"

enum class NavaidKind { VOR, NDB };

// One navaid as its record stores it.
struct Navaid {
  NavaidKind kind = NavaidKind::VOR;
  uint8_t record_type = RECORD_VOR;  // 0x04, or 0x05 (a VOR with an ILS)
  int16_t channel = -1;              // a VOR's index channel, 0..194 (its frequency); NDB: -1
  uint64_t offset = 0;               // file offset of the record's type byte
  int32_t latitude = 0;              // signed 24-bit: 5000857 is 90 degrees north
  int32_t longitude = 0;             // signed 24-bit: 8388608 is 180 degrees
  TextField text;                    // identifier (0-3), separator (4), name (5-28)
  // An NDB's frequency as stored, record bytes 1-3: BCD units and tens,
  // BCD hundreds and thousands, tenths as a signed byte. A VOR: zero.
  uint8_t frequency[3] = {};
  // The record as read, for zendril's /D dump of its leading bytes
  // (NAVAID_DUMP_MOST at least).
  const uint8_t* record = nullptr;
};

constexpr int NAVAID_DUMP_MOST = 15;

// Why a sink stops the reading.
enum class SinkAnswer : uint8_t {
  GO_ON,
  OUTPUT_FAILED,  // what it writes can no longer be written: the rest would be lost
};

// The end of each navaid the lists read, in reading order: VORs in channel
// order, then NDBs. context is the sink's own.
struct NavaidSink {
  SinkAnswer (*take)(void* context, const Navaid& navaid) = nullptr;
  void* context = nullptr;
};
