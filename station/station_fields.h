// The fields of a station: one schema of rows that every text format and
// the maps' data attributes loop over, each row naming the field, typing
// it, and saying where a format names, types or leaves it otherwise; and the
// values of one station, composed from the station by list_station_fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>

#include "decimal_texts.h"
#include "station.h"

// A field, in the order of the rows below (and of every format's output).
enum class Field : uint8_t {
  KIND,
  ILS,
  IDENT,
  NAME,
  FREQUENCY,
  FREQUENCY_UNIT,
  FREQUENCY_TEXT,
  LATITUDE,
  LONGITUDE,
  CHANNEL,
  RECORD_TYPE,
  OFFSET,
  MAGNETIC_VARIATION,
  TODAY,
  TODAY_IDENT,
  TODAY_NAME,
  TODAY_FREQUENCY,
  TODAY_LATITUDE,
  TODAY_LONGITUDE,
  MOVED_NM,
  MOVED_BEARING,
  COUNT  // not a field: how many there are
};
constexpr int FIELD_COUNT = static_cast<int>(Field::COUNT);

enum class FieldType : uint8_t { TEXT, NUMBER, BOOLEAN };

// Which runs carry a row. A group other than EVERY_RUN is written only by a
// run that switches it on (WriterOptions::field_groups): without it no
// byte of any output changes.
enum class FieldGroup : uint8_t {
  EVERY_RUN,
  COMPARISON,  // the station as the file of --against has it
};
using FieldGroups = uint8_t;  // a bit a group
constexpr FieldGroups group_bit(FieldGroup group) {
  return static_cast<FieldGroups>(1u << static_cast<unsigned>(group));
}
constexpr FieldGroups EVERY_RUN_FIELDS = group_bit(FieldGroup::EVERY_RUN);

// A value that needs no escape in any format (a number, a word of the
// program's own, the report's frequency text) is short, and can be read
// VALUE_COPY bytes at a time: put_plain_value copies it in one step.
constexpr size_t VALUE_COPY = 32;

struct FieldRow {
  Field field;  // the row's own, so that a row out of place does not compile
  const char* name;
  FieldType type;
  const char* unit = "";  // of a number, for the reader: "degrees north"
  bool nullable = false;  // may have no value (JSON null, an empty CSV field, no element)
  // Text from the record (the ident, the name): any characters, escaped as
  // each format needs, and at most `most` bytes of UTF-8. Any other value
  // is plain, at most VALUE_COPY bytes.
  bool from_record = false;
  size_t most = VALUE_COPY;
  FieldGroup group = FieldGroup::EVERY_RUN;
  // KML's name where it is not `name`, and its schema's type where the
  // type's own (string, double, bool) is not the one.
  const char* kml_name = nullptr;
  const char* kml_type = nullptr;
  // Whether the maps carry it as a data attribute of a station's element,
  // and the attribute's name after data- where it is not `name`. The maps
  // write what they keep of the station (map_document.cc): their kind is
  // the symbol's, VOR-ILS among them, and their frequency the text with
  // its unit, "108.40 MHz".
  bool on_map = false;
  const char* map_name = nullptr;
};

// The schema. To add a field: its enumerator in Field, its row here in the
// same place, and its value in list_station_fields (station_fields.cc);
// every format then writes it. A value that may be missing is nullable; a
// field a format cannot carry is left out by that format's member of its
// row (on_map, say), never by a list of the format's own; a field that
// only some runs carry has its group, which those runs switch on.
inline constexpr FieldRow STATION_FIELDS[] = {
    {.field = Field::KIND, .name = "kind", .type = FieldType::TEXT, .on_map = true},
    {.field = Field::ILS, .name = "ils", .type = FieldType::BOOLEAN},
    {.field = Field::IDENT,
     .name = "ident",
     .type = FieldType::TEXT,
     .from_record = true,
     .most = IDENT_UTF8_SIZE,
     .on_map = true},
    // GDAL's LIBKML driver takes a field called "name" for the placemark's
    // name, which is the ident.
    {.field = Field::NAME,
     .name = "name",
     .type = FieldType::TEXT,
     .from_record = true,
     .most = NAME_UTF8_SIZE,
     .kml_name = "station_name",
     .on_map = true},
    {.field = Field::FREQUENCY,
     .name = "frequency",
     .type = FieldType::NUMBER,
     .unit = "MHz for a VOR, kHz for an NDB",
     .nullable = true},
    {.field = Field::FREQUENCY_UNIT, .name = "frequency_unit", .type = FieldType::TEXT},
    {.field = Field::FREQUENCY_TEXT,
     .name = "frequency_text",
     .type = FieldType::TEXT,
     .on_map = true,
     .map_name = "frequency"},
    {.field = Field::LATITUDE,
     .name = "latitude",
     .type = FieldType::NUMBER,
     .unit = "degrees north",
     .on_map = true},
    {.field = Field::LONGITUDE,
     .name = "longitude",
     .type = FieldType::NUMBER,
     .unit = "degrees east",
     .on_map = true},
    {.field = Field::CHANNEL,
     .name = "channel",
     .type = FieldType::NUMBER,
     .nullable = true,
     .kml_type = "int",
     .on_map = true},
    {.field = Field::RECORD_TYPE,
     .name = "record_type",
     .type = FieldType::NUMBER,
     .kml_type = "int"},
    {.field = Field::OFFSET,
     .name = "offset",
     .type = FieldType::NUMBER,
     .unit = "bytes",
     .kml_type = "uint",
     .on_map = true},
    // A VOR's, at the epoch of --epoch; none for an NDB, which has no radials.
    {.field = Field::MAGNETIC_VARIATION,
     .name = "magnetic_variation",
     .type = FieldType::NUMBER,
     .unit = "degrees east",
     .nullable = true,
     .on_map = true,
     .map_name = "variation"},
    // The comparison with today's data of --against: what changed, today's
    // station (the one matched, or what stands in the place of one gone),
    // and how far and which way it lies from the file's.
    {.field = Field::TODAY,
     .name = "today",
     .type = FieldType::TEXT,
     .nullable = true,
     .group = FieldGroup::COMPARISON},
    {.field = Field::TODAY_IDENT,
     .name = "today_ident",
     .type = FieldType::TEXT,
     .nullable = true,
     .from_record = true,
     .most = IDENT_UTF8_SIZE,
     .group = FieldGroup::COMPARISON},
    {.field = Field::TODAY_NAME,
     .name = "today_name",
     .type = FieldType::TEXT,
     .nullable = true,
     .from_record = true,
     .most = TODAY_NAME_UTF8_MOST,
     .group = FieldGroup::COMPARISON},
    {.field = Field::TODAY_FREQUENCY,
     .name = "today_frequency",
     .type = FieldType::NUMBER,
     .unit = "MHz for a VOR, kHz for an NDB",
     .nullable = true,
     .group = FieldGroup::COMPARISON},
    {.field = Field::TODAY_LATITUDE,
     .name = "today_latitude",
     .type = FieldType::NUMBER,
     .unit = "degrees north",
     .nullable = true,
     .group = FieldGroup::COMPARISON},
    {.field = Field::TODAY_LONGITUDE,
     .name = "today_longitude",
     .type = FieldType::NUMBER,
     .unit = "degrees east",
     .nullable = true,
     .group = FieldGroup::COMPARISON},
    {.field = Field::MOVED_NM,
     .name = "moved_nm",
     .type = FieldType::NUMBER,
     .unit = "nautical miles",
     .nullable = true,
     .group = FieldGroup::COMPARISON},
    {.field = Field::MOVED_BEARING,
     .name = "moved_bearing",
     .type = FieldType::NUMBER,
     .unit = "degrees true",
     .nullable = true,
     .group = FieldGroup::COMPARISON},
};

constexpr bool rows_in_place() {
  if (std::size(STATION_FIELDS) != FIELD_COUNT) return false;
  for (int i = 0; i < FIELD_COUNT; ++i)
    if (STATION_FIELDS[i].field != static_cast<Field>(i)) return false;
  return true;
}
static_assert(rows_in_place(), "a row for every Field, in the enum's order");

constexpr const FieldRow& field_row(Field field) { return STATION_FIELDS[static_cast<int>(field)]; }

constexpr const char* kml_name(const FieldRow& row) {
  return row.kml_name != nullptr ? row.kml_name : row.name;
}
constexpr const char* kml_type(const FieldRow& row) {
  if (row.kml_type != nullptr) return row.kml_type;
  return row.type == FieldType::TEXT ? "string" : row.type == FieldType::NUMBER ? "double" : "bool";
}
constexpr const char* map_name(const FieldRow& row) {
  return row.map_name != nullptr ? row.map_name : row.name;
}

constexpr size_t longest_field_name() {
  size_t most = 0;
  for (const FieldRow& row : STATION_FIELDS) {
    const size_t length = std::char_traits<char>::length(row.name);
    if (length > most) most = length;
  }
  return most;
}
constexpr size_t FIELD_NAME_MOST = longest_field_name();

// The most all the values' texts of a station come to, in bytes.
constexpr size_t field_values_most() {
  size_t most = 0;
  for (const FieldRow& row : STATION_FIELDS) most += row.most;
  return most;
}
constexpr size_t FIELD_VALUES_MOST = field_values_most();

// Whether a run that has switched on `groups` writes the row.
constexpr bool in_run(const FieldRow& row, FieldGroups groups) {
  return row.group == FieldGroup::EVERY_RUN || (groups & group_bit(row.group)) != 0;
}
// Every run writes the first: a format puts its separator before the others.
static_assert(STATION_FIELDS[0].group == FieldGroup::EVERY_RUN);

// Calls visit(std::integral_constant<int, i>) for each row i in order,
// unrolled when compiled: a writer's loop over the fields reads each row's
// members as constants (constexpr const FieldRow& row = STATION_FIELDS[i]),
// and a station costs no more than fields written out by hand.
template <typename Visit>
constexpr void for_each_field(Visit&& visit) {
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (visit(std::integral_constant<int, I>{}), ...);
  }
  (std::make_integer_sequence<int, FIELD_COUNT>{});
}

struct StationField {
  const char* value;  // nullptr: no value (JSON null, an empty CSV field)
  size_t length;      // of value
};

// The fields of one station, its numbers as decimal text. The values point
// into this record and into the station: neither may move or change while
// the fields are in use. A field the composer gives no value (one of a
// group the run has not switched on) has none, so that no format reads what
// is not there.
struct StationFields {
  std::array<StationField, FIELD_COUNT> list;
  char texts[FIELD_COUNT][VALUE_COPY];  // where a field's text is composed

  StationField& operator[](Field field) { return list[static_cast<size_t>(field)]; }
  const StationField& operator[](Field field) const { return list[static_cast<size_t>(field)]; }
  char* text(Field field) { return texts[static_cast<int>(field)]; }
};
static_assert(VALUE_COPY >= DEGREES_TEXT_ROOM && VALUE_COPY >= DECIMAL_TEXT_ROOM &&
              VALUE_COPY >= THOUSANDTHS_TEXT_ROOM && VALUE_COPY >= KHZ_TEXT_ROOM &&
              VALUE_COPY >= FREQUENCY_TEXT_SIZE);

void list_station_fields(const Station& station, StationFields& fields);

// A value that is not from_record, as it stands; writes VALUE_COPY bytes.
inline char* put_plain_value(char* out, const StationField& field) {
  std::memcpy(out, field.value, VALUE_COPY);
  return out + field.length;
}
