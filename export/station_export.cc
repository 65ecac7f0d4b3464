#include "station_export.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "cp437.h"
#include "navaid_texts.h"

namespace {

// Characters first .. first+limit-1 of the field up to a zero byte, with
// trailing blanks trimmed, as UTF-8 in out; returns its length.
uint8_t field_text(const TextField& field, int first, int limit, char* out) {
  return static_cast<uint8_t>(
      put_cp437_field_as_utf8(out, field.chars + first, static_cast<size_t>(limit)) - out);
}

// Fills station from the navaid just read. Returns false when its latitude
// lies beyond 90 degrees: such a station is not on the globe. The number
// texts are left to the formats that write them.
bool decode_station(NavaidKind kind, const NavaidBuffers& navaid, Station& station) {
  const RecordBuffer& record = navaid.record;
  bool vor = kind == NavaidKind::VOR;
  int position_at = vor ? 5 : 4;  // latitude, then longitude, 3 bytes each
  station.latitude_raw = read_s24(&record.bytes[position_at]);
  station.longitude_raw = read_s24(&record.bytes[position_at + 3]);
  station.latitude = station.latitude_raw / LATITUDE_DIVISOR * LATITUDE_SPAN;
  if (std::fabs(station.latitude) > 90.0) return false;
  station.longitude = station.longitude_raw / LONGITUDE_DIVISOR * LONGITUDE_SPAN;

  station.kind = vor ? StationKind::VOR : StationKind::NDB;
  station.record_type = record.bytes[0];
  station.ils = vor && record.bytes[0] == RECORD_VOR_ILS;
  station.offset = record.at;
  station.ident_length = field_text(navaid.field, 0, 4, station.ident);
  station.name_length = field_text(navaid.field, 5, TEXT_FIELD_LENGTH - 5, station.name);
  static_assert(sizeof station.frequency_text == sizeof navaid.texts.freq_text);
  std::memcpy(station.frequency_text, navaid.texts.freq_text, sizeof station.frequency_text);
  station.frequency_text_length = navaid.texts.freq_length;
  if (vor) {
    station.channel = navaid.channel;
    station.frequency_unit = "MHz";
  } else {
    station.channel = -1;
    station.frequency_unit = "kHz";
    station.ndb_frequency[0] = record.bytes[1];
    station.ndb_frequency[1] = record.bytes[2];
    station.ndb_frequency[2] = record.bytes[3];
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
