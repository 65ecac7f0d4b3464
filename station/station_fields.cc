#include "station_fields.h"

const FieldName STATION_FIELD_NAMES[STATION_FIELD_COUNT] = {
    {"kind", FieldType::TEXT},           {"ils", FieldType::BOOLEAN},
    {"ident", FieldType::TEXT},          {"name", FieldType::TEXT},
    {"frequency", FieldType::NUMBER},    {"frequency_unit", FieldType::TEXT},
    {"frequency_text", FieldType::TEXT}, {"latitude", FieldType::NUMBER},
    {"longitude", FieldType::NUMBER},    {"channel", FieldType::NUMBER},
    {"record_type", FieldType::NUMBER},  {"offset", FieldType::NUMBER},
};

namespace {

// The program's own words, each readable VALUE_COPY bytes at a time.
constexpr char kWords[][VALUE_COPY] = {"VOR", "NDB", "true", "false", "MHz", "kHz"};
enum Word { VOR_WORD, NDB_WORD, TRUE_WORD, FALSE_WORD, MHZ_WORD, KHZ_WORD };

void set_word(StationField& field, Word word, size_t length) {
  field = {kWords[word], length, false};
}

// The text from slot to end, composed there.
void set_composed(StationField& field, const char* slot, const char* end) {
  field = {slot, static_cast<size_t>(end - slot), false};
}

}  // namespace

void list_station_fields(const Station& station, StationFields& fields) {
  StationField* list = fields.list;
  bool vor = station.kind == StationKind::VOR;
  set_word(list[0], vor ? VOR_WORD : NDB_WORD, 3);
  if (station.ils)
    set_word(list[1], TRUE_WORD, 4);
  else
    set_word(list[1], FALSE_WORD, 5);
  list[IDENT_FIELD] = {station.ident, station.ident_length, true};
  list[NAME_FIELD] = {station.name, station.name_length, true};
  std::memcpy(fields.frequency_text, station.frequency_text, sizeof station.frequency_text);
  set_composed(list[6], fields.frequency_text, fields.frequency_text + station.frequency_text_length);
  if (vor) {
    // The channel's text is already a plain number: 108.20 to 117.90.
    list[4] = list[6];
  } else {
    const uint8_t* bcd = station.ndb_frequency;
    char* end = put_ndb_khz(fields.frequency, bcd[0], bcd[1], bcd[2]);
    // No plain number where the BCD bytes are not decimal digits.
    if (end == fields.frequency)
      list[4] = {nullptr, 0, false};
    else
      set_composed(list[4], fields.frequency, end);
  }
  set_word(list[5], vor ? MHZ_WORD : KHZ_WORD, 3);
  set_composed(list[LATITUDE_FIELD], fields.latitude,
               put_latitude_degrees(fields.latitude, station.latitude_raw));
  set_composed(list[LONGITUDE_FIELD], fields.longitude,
               put_longitude_degrees(fields.longitude, station.longitude_raw));
  if (vor)
    set_composed(list[9], fields.channel,
                 put_decimal(fields.channel, static_cast<uint64_t>(station.channel)));
  else
    list[9] = {nullptr, 0, false};
  set_composed(list[10], fields.record_type,
               put_decimal(fields.record_type, static_cast<uint64_t>(station.record_type)));
  set_composed(list[11], fields.offset, put_decimal(fields.offset, station.offset));
}
