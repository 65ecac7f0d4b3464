#include "station_export.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "cp437.h"
#include "magnetic_field.h"
#include "navaid_texts.h"
#include "records_seen.h"
#include "scenery_stream.h"

namespace {

// Characters first .. first+limit-1 of the field up to a zero byte, with
// trailing blanks trimmed, as UTF-8 in out; returns its length.
uint8_t field_text(const TextField& field, int first, int limit, char* out) {
  return static_cast<uint8_t>(
      put_cp437_field_as_utf8(out, field.chars + first, static_cast<size_t>(limit)) - out);
}

// Fills station from the navaid. Returns false when its latitude lies
// beyond 90 degrees: such a station is not on the globe. The number texts
// are left to the formats that write them.
bool decode_station(const Navaid& navaid, Station& station) {
  bool vor = navaid.kind == NavaidKind::VOR;
  station.latitude_raw = navaid.latitude;
  station.longitude_raw = navaid.longitude;
  station.latitude = navaid.latitude / LATITUDE_DIVISOR * LATITUDE_SPAN;
  if (std::fabs(station.latitude) > 90.0) return false;
  station.longitude = navaid.longitude / LONGITUDE_DIVISOR * LONGITUDE_SPAN;

  station.kind = vor ? StationKind::VOR : StationKind::NDB;
  station.record_type = navaid.record_type;
  station.ils = vor && navaid.record_type == RECORD_VOR_ILS;
  station.offset = navaid.offset;
  station.ident_length = field_text(navaid.text, 0, 4, station.ident);
  station.name_length = field_text(navaid.text, 5, TEXT_FIELD_LENGTH - 5, station.name);
  NavaidTexts texts;
  if (vor) {
    vor_frequency_text(navaid.channel, texts);
    station.channel = navaid.channel;
  } else {
    ndb_frequency_text(navaid.frequency, texts);
    station.channel = -1;
    static_assert(sizeof station.ndb_frequency == sizeof navaid.frequency);
    std::memcpy(station.ndb_frequency, navaid.frequency, sizeof station.ndb_frequency);
  }
  static_assert(sizeof station.frequency_text == sizeof texts.freq_text);
  std::memcpy(station.frequency_text, texts.freq_text, sizeof station.frequency_text);
  station.frequency_text_length = texts.freq_length;
  return true;
}

// What the export does with each navaid the lists hand on.
struct StationExport {
  const WriterOptions* options;
  StationWriter* writer;
  int64_t length;             // the file's, when opened; -1: not known
  const TodayIndex* against;  // nullptr: no comparison
  MagneticField field;        // of the epoch, for the VORs' variation
  Station station;
  StationToday today;  // the station's, with against
  VorRecordsSeen seen;
  NullRunsRead null_runs;
  ExportCounts counts;
};

// value, within +-2^31, rounded half away from zero as lround rounds it,
// without its call: the part after the point is exact.
int32_t nearest_whole(double value) {
  if (!(std::fabs(value) < 2e9)) return 0;
  const auto whole = static_cast<int32_t>(value);
  const double rest = value - whole;
  return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

bool wanted_kind(NavaidKind kind, KindFilter only) {
  return only == KindFilter::ALL || (only == KindFilter::VOR) == (kind == NavaidKind::VOR);
}

SinkAnswer export_station(void* context, const Navaid& navaid) {
  auto& state = *static_cast<StationExport*>(context);
  ExportCounts& counts = state.counts;
  ++counts.navaids;
  if (!wanted_kind(navaid.kind, state.options->only)) return SinkAnswer::GO_ON;
  int length = navaid.kind == NavaidKind::NDB         ? NDB_RECORD_LENGTH
               : navaid.record_type == RECORD_VOR_ILS ? VOR_ILS_RECORD_LENGTH
                                                      : VOR_RECORD_LENGTH;
  // Channels that share a chain reach its records again, and chains that
  // start a byte apart read one stretch as records that overlap: the output
  // stays in proportion to the input.
  if (navaid.kind == NavaidKind::VOR) {
    RecordMet met = state.seen.meet(navaid.offset, static_cast<unsigned>(length));
    if (met != RecordMet::FIRST_TIME) {
      ++(met == RecordMet::AGAIN ? counts.repeats : counts.overlapping);
      return SinkAnswer::GO_ON;
    }
  }
  // The bytes past the end of the file were never read: no text of theirs.
  if (state.length >= 0 &&
      navaid.offset + static_cast<uint64_t>(length) > static_cast<uint64_t>(state.length)) {
    ++counts.cut;
    return SinkAnswer::GO_ON;
  }
  if (!decode_station(navaid, state.station)) {
    ++counts.off_globe;
    return SinkAnswer::GO_ON;
  }
  if (state.options->has_box &&
      !in_box(state.options->box, state.station.latitude, state.station.longitude))
    return SinkAnswer::GO_ON;
  if (state.station.kind == StationKind::VOR) {
    double variation = state.field.declination(state.station.latitude, state.station.longitude);
    state.station.has_variation = true;
    state.station.variation_thousandths = nearest_whole(variation * 1000);
  } else {
    state.station.has_variation = false;
  }
  if (state.against != nullptr) {
    Comparison comparison = compare_station(*state.against, state.station);
    count_comparison(comparison, counts.compared);
    state.today = station_today(*state.against->data, comparison);
    state.station.today = &state.today;
  }
  const bool written = state.writer->station(state.station);
  ++counts.exported;
  // With its reader gone there is nothing left to read for.
  return written ? SinkAnswer::GO_ON : SinkAnswer::OUTPUT_FAILED;
}

bool no_key() { return false; }

}  // namespace

ExportCounts export_stations(Listing& listing, std::FILE* stream, int64_t length,
                             StationWriter& writer, const WriterOptions& options,
                             const TodayIndex* against) {
  StationExport state{&options, &writer, length, against, MagneticField(options.epoch),
                      {},       {},      {},     {},      {}};
  // No notes: the unknown records are only counted. No keyboard stop.
  listing.source.notes = nullptr;
  listing.source.key_waiting = no_key;
  listing.sink = {export_station, &state};
  listing.null_runs = &state.null_runs;

  writer.begin();
  std::rewind(stream);
  start_reading(listing, stream);
  read_vor_list(listing);
  read_ndb_list(listing);
  ExportCounts counts = state.counts;
  // A file cut short or grown while it was read holds neither what it held
  // nor what it holds.
  counts.length_after = stream_length(stream);
  counts.read_error = finish_reading(listing);
  counts.unknown_records = listing.source.unknown_records;
  counts.chains_past_end = listing.source.chains_past_end;
  counts.file_length = length;
  for (int channel = 0; channel < VOR_CHANNELS; ++channel) {
    int32_t value = vor_index_value(listing.header, channel);
    if (value == 0) continue;
    ++counts.chains;
    // Where the VOR list seeks to: the value as unsigned, past the bias.
    uint32_t start = static_cast<uint32_t>(value) + VOR_CHAIN_BIAS;
    if (length >= 0 && start >= static_cast<uint64_t>(length)) ++counts.chains_outside;
  }
  return counts;
}
