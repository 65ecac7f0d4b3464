// One station as the export writes it: what the reading decoded of its
// record, the same for every format. The number texts are made by the
// formats that write them (station_fields.h).
#pragma once

#include <cstdint>

enum class StationKind { VOR, NDB };

// UTF-8 of up to 4 and 24 code page 437 characters (3 bytes at most each).
constexpr int IDENT_UTF8_SIZE = 4 * 3 + 1;
constexpr int NAME_UTF8_SIZE = 24 * 3 + 1;
constexpr int FREQUENCY_TEXT_SIZE = 16;

// What --against found for a station (today/comparison.h), as the
// comparison's fields give it. The texts are today's file's, UTF-8, and
// live as long as today's data.
constexpr int TODAY_NAME_UTF8_MOST = 120;  // bytes; a longer name is cut at a character
// What changed, as bits: the maps colour and count by them.
enum TodayChange : uint8_t {
  TODAY_MOVED = 1,
  TODAY_RETUNED = 2,
  TODAY_RENAMED = 4,
  TODAY_GONE = 8,
};
struct StationToday {
  const char* word = nullptr;  // "unchanged", "moved retuned", "gone"; nullptr: not compared
  uint8_t word_length = 0;     // strlen of word, below VALUE_COPY
  uint8_t changes = 0;         // TodayChange bits; 0 with a word: unchanged
  // Today's station matched, or what stands in the place of one gone;
  // none when ident is nullptr.
  const char* ident = nullptr;  // 1 to 4 letters and digits
  const char* name = nullptr;
  uint8_t ident_length = 0;
  uint16_t name_length = 0;
  bool vor = true;                   // its kind, which gives its frequency's unit
  int32_t frequency_tenths_khz = 0;  // 0: none known
  double latitude = 0;
  double longitude = 0;
  double moved_nm = 0;       // from the station to it
  double moved_bearing = 0;  // true, degrees
};

struct Station {
  StationKind kind = StationKind::VOR;
  bool ils = false;                  // a VOR record of type 5
  char ident[IDENT_UTF8_SIZE] = {};  // field characters 0-3 up to a zero byte, blanks trimmed
  char name[NAME_UTF8_SIZE] = {};    // field characters 5-28, likewise
  char frequency_text[FREQUENCY_TEXT_SIZE] = {};  // the report's text, always
  // strlen of the three texts above.
  uint8_t ident_length = 0;
  uint8_t name_length = 0;
  uint8_t frequency_text_length = 0;
  // An NDB's BCD frequency bytes as the record holds them: units, hundreds
  // and the tenths (a signed byte): 0x52, 0x03, 5 is 352.5 kHz.
  uint8_t ndb_frequency[3] = {};
  int32_t latitude_raw = 0;   // the record's 24-bit values: 5000857 is 90 degrees north,
  int32_t longitude_raw = 0;  // 2^23 is 180 degrees east
  double latitude = 0;        // decimal degrees, north positive
  double longitude = 0;       // decimal degrees, east positive
  int channel = -1;           // VOR: 0..194; NDB: -1 (no channel)
  int record_type = 0;
  uint64_t offset = 0;  // file offset of the record's type byte
  // A VOR's magnetic variation in the field of the export's epoch, the
  // slaved variation its radials are turned by: thousandths of a degree,
  // east positive (magnetic_field.h). An NDB has none.
  bool has_variation = false;
  int32_t variation_thousandths = 0;
  const StationToday* today = nullptr;  // with --against only
};
