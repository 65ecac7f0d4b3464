// One station as the export writes it: the fields every format carries.
#pragma once

#include <cstdint>

enum class StationKind { VOR, NDB };

// UTF-8 of up to 4 and 24 code page 437 characters (3 bytes at most each).
constexpr int IDENT_UTF8_SIZE = 4 * 3 + 1;
constexpr int NAME_UTF8_SIZE = 24 * 3 + 1;
constexpr int NUMBER_TEXT_SIZE = 24;
constexpr int FREQUENCY_TEXT_SIZE = 16;

struct Station {
  StationKind kind = StationKind::VOR;
  bool ils = false;                  // a VOR record of type 5
  char ident[IDENT_UTF8_SIZE] = {};  // field characters 0-3 up to a zero byte, blanks trimmed
  char name[NAME_UTF8_SIZE] = {};    // field characters 5-28, likewise
  // The frequency as a JSON/CSV number (MHz for a VOR, kHz for an NDB);
  // empty where the report's text is not a plain number.
  char frequency[NUMBER_TEXT_SIZE] = {};
  const char* frequency_unit = "MHz";
  char frequency_text[FREQUENCY_TEXT_SIZE] = {};  // the report's text, always
  double latitude = 0;   // decimal degrees, north positive
  double longitude = 0;  // decimal degrees, east positive
  char latitude_text[NUMBER_TEXT_SIZE] = {};   // "%.6f", never "-0.000000"
  char longitude_text[NUMBER_TEXT_SIZE] = {};
  int channel = -1;  // VOR: 0..194; NDB: -1 (no channel)
  int record_type = 0;
  uint64_t offset = 0;  // file offset of the record's type byte
};
