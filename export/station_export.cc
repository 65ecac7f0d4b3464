#include "station_export.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cp437.h"
#include "navaid_texts.h"

namespace {

// Characters first .. first+limit-1 of the field up to a zero byte, with
// trailing blanks trimmed, as UTF-8.
void field_text(const TextField& field, int first, int limit, char* out) {
  const char* text = field.chars + first;
  size_t length = 0;
  while (length < static_cast<size_t>(limit) && text[length] != '\0') ++length;
  while (length > 0 && text[length - 1] == ' ') --length;
  put_cp437_as_utf8(out, text, length);
}

// Six decimals tell every raw value apart; a value that rounds to zero is
// written without a sign.
void degrees_text(double degrees, char (&text)[NUMBER_TEXT_SIZE]) {
  std::snprintf(text, sizeof text, "%.6f", degrees);
  if (std::strcmp(text, "-0.000000") == 0) std::memmove(text, text + 1, sizeof text - 1);
}

bool bcd_digits(uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0xF) <= 9; }

// kHz from the BCD bytes, where they are plain decimal digits and the tenths
// byte a single digit: bytes 1-3 of 0x52, 0x03, 5 are 352.5.
void ndb_frequency(const RecordBuffer& record, char (&text)[NUMBER_TEXT_SIZE]) {
  uint8_t units = record.bytes[1], hundreds = record.bytes[2];
  auto tenths = static_cast<int8_t>(record.bytes[3]);
  if (!bcd_digits(units) || !bcd_digits(hundreds) || tenths < 0 || tenths > 9) {
    text[0] = '\0';
    return;
  }
  int khz = (hundreds >> 4) * 1000 + (hundreds & 0xF) * 100 + (units >> 4) * 10 + (units & 0xF);
  std::snprintf(text, sizeof text, "%d.%d", khz, tenths);
}

// Fills station from the navaid just read. Returns false when its latitude
// lies beyond 90 degrees: such a station is not on the globe.
bool decode_station(NavaidKind kind, const NavaidBuffers& navaid, Station& station) {
  const RecordBuffer& record = navaid.record;
  bool vor = kind == NavaidKind::VOR;
  int position_at = vor ? 5 : 4;  // latitude, then longitude, 3 bytes each
  int32_t lat_raw = read_s24(&record.bytes[position_at]);
  int32_t lon_raw = read_s24(&record.bytes[position_at + 3]);
  station.latitude = lat_raw / LATITUDE_DIVISOR * LATITUDE_SPAN;
  if (std::fabs(station.latitude) > 90.0) return false;
  station.longitude = lon_raw / LONGITUDE_DIVISOR * LONGITUDE_SPAN;
  degrees_text(station.latitude, station.latitude_text);
  degrees_text(station.longitude, station.longitude_text);

  station.kind = vor ? StationKind::VOR : StationKind::NDB;
  station.record_type = record.bytes[0];
  station.ils = vor && record.bytes[0] == RECORD_VOR_ILS;
  station.offset = record.at;
  field_text(navaid.field, 0, 4, station.ident);
  field_text(navaid.field, 5, TEXT_FIELD_LENGTH - 5, station.name);
  static_assert(sizeof station.frequency_text == sizeof navaid.texts.freq_text);
  std::memcpy(station.frequency_text, navaid.texts.freq_text, sizeof station.frequency_text);
  if (vor) {
    station.channel = navaid.channel;
    station.frequency_unit = "MHz";
    // The channel's text is already a plain number: 108.20 to 117.90.
    std::snprintf(station.frequency, sizeof station.frequency, "%s", navaid.texts.freq_text);
  } else {
    station.channel = -1;
    station.frequency_unit = "kHz";
    ndb_frequency(record, station.frequency);
  }
  return true;
}

// What the export does with each navaid the lists hand on.
struct StationExport {
  const ExportOptions* options;
  StationWriter* writer;
  Station station;
  int64_t off_globe = 0;
};

bool wanted_kind(NavaidKind kind, KindFilter only) {
  return only == KindFilter::ALL || (only == KindFilter::VOR) == (kind == NavaidKind::VOR);
}

// Always 0 lines: the export has no keyboard stop whose schedule they
// would count toward.
int export_station(void* context, NavaidKind kind, const NavaidBuffers& navaid,
                   const Settings&) {
  auto& state = *static_cast<StationExport*>(context);
  if (!wanted_kind(kind, state.options->only)) return 0;
  if (!decode_station(kind, navaid, state.station)) {
    ++state.off_globe;
    return 0;
  }
  if (state.options->has_box &&
      !in_box(state.options->box, state.station.latitude, state.station.longitude))
    return 0;
  state.writer->station(state.station);
  return 0;
}

bool no_key() { return false; }

}  // namespace

ExportCounts export_stations(Listing& listing, std::FILE* stream, StationWriter& writer,
                             const ExportOptions& options, std::FILE* out) {
  StationExport state{&options, &writer, {}};
  // Every navaid reaches the export's own filters: the report's range box
  // spans the whole 16-bit range, so that a station beyond 90 degrees is
  // counted as off the globe too.
  listing.settings.min_lat = listing.settings.min_long = INT16_MIN;
  listing.settings.max_lat = listing.settings.max_long = INT16_MAX;
  listing.source.notes = nullptr;
  listing.source.output = out;
  listing.source.key_waiting = no_key;
  listing.navaid.sink = {export_station, &state};

  writer.begin();
  start_reading(listing, stream);
  read_vor_list(listing);
  read_ndb_list(listing);
  ExportCounts counts;
  counts.read_error = finish_reading(listing);
  counts.unknown_records = listing.source.unknown_records;
  counts.off_globe = state.off_globe;
  return counts;
}
