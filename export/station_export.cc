#include "station_export.h"

#include <cstdint>

namespace {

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
