#include "station_fields.h"

#include <cinttypes>
#include <cstdio>

void list_station_fields(const Station& station, StationFields& fields) {
  bool vor = station.kind == StationKind::VOR;
  if (vor) std::snprintf(fields.channel, sizeof fields.channel, "%d", station.channel);
  std::snprintf(fields.record_type, sizeof fields.record_type, "%d", station.record_type);
  std::snprintf(fields.offset, sizeof fields.offset, "%" PRIu64, station.offset);
  const StationField list[STATION_FIELD_COUNT] = {
      {"kind", vor ? "VOR" : "NDB", FieldType::TEXT},
      {"ils", station.ils ? "true" : "false", FieldType::BOOLEAN},
      {"ident", station.ident, FieldType::TEXT},
      {"name", station.name, FieldType::TEXT},
      {"frequency", station.frequency[0] != '\0' ? station.frequency : nullptr, FieldType::NUMBER},
      {"frequency_unit", station.frequency_unit, FieldType::TEXT},
      {"frequency_text", station.frequency_text, FieldType::TEXT},
      {"latitude", station.latitude_text, FieldType::NUMBER},
      {"longitude", station.longitude_text, FieldType::NUMBER},
      {"channel", vor ? fields.channel : nullptr, FieldType::NUMBER},
      {"record_type", fields.record_type, FieldType::NUMBER},
      {"offset", fields.offset, FieldType::NUMBER},
  };
  for (int i = 0; i < STATION_FIELD_COUNT; ++i) fields.list[i] = list[i];
}

const char* station_type_name(const Station& station) {
  if (station.kind == StationKind::NDB) return "NDB";
  return station.ils ? "VOR-ILS" : "VOR";
}
