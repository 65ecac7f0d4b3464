// libFuzzer target: the export's reading of a world3.bgl the input
// describes (layout in fuzz_input.h; its command line and keyboard are not
// used), with every writer of the table of formats told of its stations.
// Control byte 2 picks the filters: bit 0 a box across the 180th meridian
// and one kind, bit 1 which kind; control byte 3 spreads the file far and
// sparse (fuzz_input.h). The maps are drawn when bits 4 to 7 of control byte
// 0 are all set, for one input in sixteen: a map's land alone costs six
// times all the rest of a run.
//
// Besides the sanitizers' findings, each run checks that no record of
// zendril's listing of the same file is missing from the export unless the
// export says why (a filter, off the globe, overlapping a VOR exported, cut
// short by the end of the file), that it exports no record zendril does not
// list, that there are no more VORs than the file holds 44-byte records nor
// NDBs than the stretch holds, and that no text format writes more than 32
// bytes of the file's 41 a station: the bound the manual gives.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "format_table.h"
#include "fuzz_harness.h"
#include "geo_box.h"
#include "navaid_texts.h"
#include "reading.h"
#include "scenery_file_open.h"
#include "scenery_stream.h"
#include "station_export.h"

namespace {

Listing listing;  // static like the program's own; reset for every run
// What the writers write to. The maps alone are megabytes a run: into the
// harness's pipe they would cost a copy in and a copy out, and the
// writers' stdio is the same on any file.
std::FILE* sink = nullptr;

// Every format's writer at once, each told of the same stations from one
// reading. A writer meets nothing new after its first few hundred, and the
// maps draw all their land at the end whatever they hold, so each is told of
// the first FUZZ_MAX_WRITTEN_STATIONS only; the reading, the offsets seen
// and the decoding still meet every station.
constexpr size_t FUZZ_MAX_WRITTEN_STATIONS = 300;
constexpr uint8_t MAPS_DRAWN = 0xF0;

// The most a text format may write for one station: 32 bytes for each of
// the 41 of the shortest record.
constexpr long FUZZ_MOST_PER_STATION = 32 * NDB_RECORD_LENGTH;
// What a format may write beyond its frame for the kinds it meets (KML's
// folder of each kind).
constexpr long FUZZ_FRAME_SLACK = 1024;

// A record: its kind (true: VOR) and where it lies.
using RecordAt = std::pair<bool, uint64_t>;

// Counts what is written to it, and keeps none of it.
struct CountedStream {
  std::FILE* stream = nullptr;
  long written = 0;
};

ssize_t count_written(void* cookie, const char*, size_t size) {
  static_cast<CountedStream*>(cookie)->written += static_cast<long>(size);
  return static_cast<ssize_t>(size);
}

void open_counted(CountedStream& counted) {
  cookie_io_functions_t io{nullptr, count_written, nullptr, nullptr};
  counted.stream = fopencookie(&counted, "w", io);
  if (counted.stream == nullptr) fail("cannot open a counting stream");
}

// How many bytes `counted` has been given, its buffer flushed.
long bytes_written(CountedStream& counted) {
  std::fflush(counted.stream);
  return counted.written;
}

class EveryFormatWriter : public StationWriter {
 public:
  // A writer keeps the options it was made with. Every row of the table,
  // so that a new format is fuzzed as soon as it is listed.
  // The text formats write each to a stream that counts their bytes.
  EveryFormatWriter(const WriterOptions& options, bool maps) : options_(options) {
    for (const ExportFormat* format : export_formats()) {
      if (format->draws_map && !maps) continue;
      // Each in a place of its own: the stream keeps its address.
      counted_.push_back(std::make_unique<CountedStream>());
      if (!format->draws_map) open_counted(*counted_.back());
      writers_.push_back(
          format->make(format->draws_map ? sink : counted_.back()->stream, options_));
      formats_.push_back(format);
      if (!writers_.back()) fail("no writer for a format");
    }
  }
  ~EveryFormatWriter() override {
    writers_.clear();
    for (auto& counted : counted_)
      if (counted->stream != nullptr) std::fclose(counted->stream);
  }
  const std::set<RecordAt>& exported() const { return exported_; }
  void begin() override {
    for (auto& writer : writers_) writer->begin();
  }
  bool station(const Station& station) override {
    if (!exported_.insert({station.kind == StationKind::VOR, station.offset}).second)
      fail("a record exported twice");
    if (written_ == FUZZ_MAX_WRITTEN_STATIONS) return true;
    ++written_;
    bool good = true;
    for (auto& writer : writers_) good = writer->station(station) && good;
    return good;
  }
  // A text format writes no more than its frame (what it writes for no
  // station, and a few lines a kind) and FUZZ_MOST_PER_STATION a station.
  bool end(std::string& error) override {
    bool whole = true;
    for (auto& writer : writers_) whole = writer->end(error) && whole;
    for (size_t w = 0; w < writers_.size(); ++w) {
      if (counted_[w]->stream == nullptr) continue;
      CountedStream empty;
      open_counted(empty);
      {
        std::unique_ptr<StationWriter> none = formats_[w]->make(empty.stream, options_);
        std::string ignored;
        none->begin();
        none->end(ignored);
      }
      const long frame = bytes_written(empty) + FUZZ_FRAME_SLACK;
      std::fclose(empty.stream);
      if (bytes_written(*counted_[w]) > frame + static_cast<long>(written_) * FUZZ_MOST_PER_STATION)
        fail("a text format wrote more than 32 bytes for each byte of its stations' records");
    }
    return whole;
  }

 private:
  const WriterOptions options_;
  std::vector<std::unique_ptr<StationWriter>> writers_;
  std::vector<const ExportFormat*> formats_;
  std::vector<std::unique_ptr<CountedStream>>
      counted_;  // beside each writer; a map's counts nothing
  size_t written_ = 0;
  std::set<RecordAt> exported_;
};

// A navaid of zendril's listing, as its reading hands it on.
struct Listed {
  RecordAt at;
  int length;  // of its record
  double latitude, longitude;
};

SinkAnswer list_navaid(void* context, const Navaid& navaid) {
  bool vor = navaid.kind == NavaidKind::VOR;
  int length = !vor                                   ? NDB_RECORD_LENGTH
               : navaid.record_type == RECORD_VOR_ILS ? VOR_ILS_RECORD_LENGTH
                                                      : VOR_RECORD_LENGTH;
  static_cast<std::vector<Listed>*>(context)->push_back(
      {{vor, navaid.offset},
       length,
       navaid.latitude / LATITUDE_DIVISOR * LATITUDE_SPAN,
       navaid.longitude / LONGITUDE_DIVISOR * LONGITUDE_SPAN});
  return SinkAnswer::GO_ON;
}

bool no_key() { return false; }

// What zendril lists of the file, with its default switches: every navaid
// its reading hands on, in order, as often as the index reaches it.
std::vector<Listed> zendril_listing(const char* name) {
  const char* reason = nullptr;
  std::FILE* stream = open_scenery_path(name, reason);
  if (stream == nullptr) fail("cannot open the scenery file for the listing");
  std::vector<Listed> listed;
  listing = Listing{};
  listing.source.key_waiting = no_key;
  listing.sink = {list_navaid, &listed};
  start_reading(listing, stream);
  read_vor_list(listing);
  read_ndb_list(listing);
  if (finish_reading(listing) != 0) fail("a read error in the listing");
  return listed;
}

// Each record zendril lists is exported, or the export had its reason to
// pass it over; and each record exported is one zendril lists. Which VORs
// are misreadings is worked out here again, the plain way: in listing
// order, a VOR that shares bytes with one met before, and not its place.
void check_against_listing(const std::vector<Listed>& listed, const std::set<RecordAt>& exported,
                           const WriterOptions& options, uint64_t length) {
  std::map<uint64_t, uint64_t> met;  // the VORs met first, from start to end
  std::set<RecordAt> listed_at;
  for (const Listed& navaid : listed) {
    listed_at.insert(navaid.at);
    const bool vor = navaid.at.first, was_exported = exported.count(navaid.at) != 0;
    if (options.only != KindFilter::ALL && (options.only == KindFilter::VOR) != vor) continue;
    const uint64_t start = navaid.at.second, end = start + static_cast<uint64_t>(navaid.length);
    if (vor) {
      auto after = met.upper_bound(start);
      if (after != met.begin() && std::prev(after)->first == start) continue;  // met again
      if ((after != met.begin() && std::prev(after)->second > start) ||
          (after != met.end() && after->first < end)) {
        if (was_exported) fail("a VOR exported that overlaps one met before");
        continue;
      }
      met[start] = end;
    }
    const bool passed_over =
        std::fabs(navaid.latitude) > 90.0 || end > length ||
        (options.has_box && !in_box(options.box, navaid.latitude, navaid.longitude));
    if (!passed_over && !was_exported)
      fail(vor ? "a VOR of zendril's listing missing from the export"
               : "an NDB of zendril's listing missing from the export");
  }
  for (const RecordAt& at : exported)
    if (listed_at.count(at) == 0) fail("a record exported that zendril does not list");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  start_fuzzing(argc, argv);
  sink = open_null_stream();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun input;
  split_input(data, size, "zendril-export", input);
  WriterOptions options;
  options.input_label = "world3.bgl";
  if (input.key_at & 1) {
    options.has_box = true;
    options.box = {-10, 50, 170, -170};
    options.only = (input.key_at & 2) ? KindFilter::NDB : KindFilter::VOR;
  }
  enter_work_dir();
  const uint8_t spread = static_cast<uint8_t>(input.key_at >> 8);
  const uint64_t length = write_spread_image("world3.bgl", input.length, spread);
  const char* reason = nullptr;
  std::FILE* stream = open_scenery_path("world3.bgl", reason);
  if (stream == nullptr) fail("cannot open the scenery file");
  EveryFormatWriter writer(options, (input.mode & MAPS_DRAWN) == MAPS_DRAWN);
  listing = Listing{};
  ExportCounts counts = export_stations(listing, stream, stream_length(stream), writer, options);
  if (counts.read_error != 0) fail("a read error in the export");
  if (counts.length_after != counts.file_length) fail("the file's length changed");
  // Each record once, and none overlapping another of its kind: never more
  // VORs than the file holds records, nor NDBs than the stretch does (its
  // scan runs on to one record past its end).
  size_t vors = 0, ndbs = 0;
  for (const RecordAt& at : writer.exported()) ++(at.first ? vors : ndbs);
  if (counts.exported > counts.navaids || vors > length / VOR_RECORD_LENGTH ||
      ndbs > (NDB_STRETCH_END - NDB_STRETCH_START) / NDB_RECORD_LENGTH + 1)
    fail("more stations exported than the file holds");
  // zendril reads the chains of a spread file through its holes once a
  // channel: the listing is compared on files of the usual size.
  if (spread == 0)
    check_against_listing(zendril_listing("world3.bgl"), writer.exported(), options, length);
  std::string error;
  writer.end(error);
  std::fflush(sink);
  leave_work_dir();
  return 0;
}
