// The fields every format carries for a station, by the same names and in
// the same order: kind, ils, ident, name, frequency, frequency_unit,
// frequency_text, latitude, longitude, channel, record_type, offset.
#pragma once

#include "station.h"

enum class FieldType { TEXT, NUMBER, BOOLEAN };

struct StationField {
  const char* name;
  const char* value;  // nullptr: no value (JSON null, an empty CSV field)
  FieldType type;
};

constexpr int STATION_FIELD_COUNT = 12;

// The fields of one station. The values point into this record and into the
// station: neither may move or change while the fields are in use.
struct StationFields {
  StationField list[STATION_FIELD_COUNT];
  char channel[NUMBER_TEXT_SIZE];
  char record_type[NUMBER_TEXT_SIZE];
  char offset[NUMBER_TEXT_SIZE];
};

void list_station_fields(const Station& station, StationFields& fields);

// "VOR", "VOR-ILS" or "NDB".
const char* station_type_name(const Station& station);
