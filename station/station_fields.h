// The fields every format carries for a station, by the same names and in
// the same order: kind, ils, ident, name, frequency, frequency_unit,
// frequency_text, latitude, longitude, channel, record_type, offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal_texts.h"
#include "station.h"

enum class FieldType { TEXT, NUMBER, BOOLEAN };

constexpr int STATION_FIELD_COUNT = 12;
// Where some fields stand in the list.
constexpr int IDENT_FIELD = 2;
constexpr int NAME_FIELD = 3;
constexpr int LATITUDE_FIELD = 7;
constexpr int LONGITUDE_FIELD = 8;

// The names and types, in order.
struct FieldName {
  const char* name;
  FieldType type;
};
extern const FieldName STATION_FIELD_NAMES[STATION_FIELD_COUNT];
constexpr size_t FIELD_NAME_MOST = 14;  // frequency_text, frequency_unit

// A value that needs no escape in any format (a number, a word of the
// program's own, the report's frequency text) is short, and can be read
// VALUE_COPY bytes at a time: put_plain_value copies it in one step.
constexpr size_t VALUE_COPY = 32;

struct StationField {
  const char* value;  // nullptr: no value (JSON null, an empty CSV field)
  size_t length;      // of value
  bool from_record;   // the ident or the name: any characters, escaped as each format needs
};

// The most all the values' texts of a station come to, in bytes.
constexpr size_t FIELD_VALUES_MOST = IDENT_UTF8_SIZE + NAME_UTF8_SIZE +
                                     (STATION_FIELD_COUNT - 2) * VALUE_COPY;

// The fields of one station, its numbers as decimal text. The values point
// into this record and into the station: neither may move or change while
// the fields are in use.
struct StationFields {
  StationField list[STATION_FIELD_COUNT];
  char latitude[VALUE_COPY];
  char longitude[VALUE_COPY];
  char frequency[VALUE_COPY];
  char frequency_text[VALUE_COPY];
  char channel[VALUE_COPY];
  char record_type[VALUE_COPY];
  char offset[VALUE_COPY];
};
static_assert(VALUE_COPY >= DEGREES_TEXT_ROOM && VALUE_COPY >= DECIMAL_TEXT_ROOM &&
              VALUE_COPY >= KHZ_TEXT_ROOM && VALUE_COPY >= FREQUENCY_TEXT_SIZE);

void list_station_fields(const Station& station, StationFields& fields);

// A value that is not from_record, as it stands; writes VALUE_COPY bytes.
inline char* put_plain_value(char* out, const StationField& field) {
  std::memcpy(out, field.value, VALUE_COPY);
  return out + field.length;
}
