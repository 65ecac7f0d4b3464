// Each format's writer in process, as the table of formats makes it: a
// table of stations in, its bytes out, on an in-memory stream; and what
// each says once its stream fails.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "format_table.h"
#include "run_zendril.h"

namespace {

constexpr int32_t NO_VARIATION_CASE = INT32_MIN;  // an NDB's: none

struct StationCase {
  StationKind kind;
  const char* ident;
  const char* name;
  const char* frequency_text;
  uint8_t bcd[3];  // an NDB's
  int channel;     // a VOR's
  int record_type;
  int32_t latitude_raw, longitude_raw;
  uint64_t offset;
  int32_t variation = NO_VARIATION_CASE;  // a VOR's, thousandths of a degree east
};

// A VOR, a VOR with ILS whose texts need every escape, an NDB, and an NDB
// whose digits are no number and whose name a spreadsheet takes for a
// formula; the VORs with their variation, west and east.
const StationCase STATIONS[] = {
    {StationKind::VOR, "DPA", "DU PAGE", "108.40", {}, 4, 4, 2327409, -1640186, 158426, -1162},
    {StationKind::VOR,
     "I&X",
     "A<B \"C\", 'D'",
     "108.45",
     {},
     5,
     5,
     -1234567,
     8388607,
     160000,
     12005},
    {StationKind::NDB, "NB", "BEACON", "352.5", {0x52, 0x03, 5}, -1, 4, 2000000, -1000000, 200000},
    {StationKind::NDB, "ODD", "=SUM", "35A.5", {0x5A, 0x03, 5}, -1, 4, -5000857, 0, 200041},
};

Station station_of(const StationCase& c) {
  Station station;
  station.kind = c.kind;
  station.ils = c.record_type == 5;
  std::strcpy(station.ident, c.ident);
  station.ident_length = static_cast<uint8_t>(std::strlen(c.ident));
  std::strcpy(station.name, c.name);
  station.name_length = static_cast<uint8_t>(std::strlen(c.name));
  std::strcpy(station.frequency_text, c.frequency_text);
  station.frequency_text_length = static_cast<uint8_t>(std::strlen(c.frequency_text));
  std::memcpy(station.ndb_frequency, c.bcd, sizeof c.bcd);
  station.latitude_raw = c.latitude_raw;
  station.longitude_raw = c.longitude_raw;
  station.latitude = c.latitude_raw / 5000857.0 * 90.0;
  station.longitude = c.longitude_raw / 8388608.0 * 180.0;
  station.channel = c.channel;
  station.record_type = c.record_type;
  station.offset = c.offset;
  station.has_variation = c.variation != NO_VARIATION_CASE;
  station.variation_thousandths = station.has_variation ? c.variation : 0;
  return station;
}

// What the format's writer makes of the stations on a stream in memory.
std::string written(const ExportFormat& format, const std::vector<StationCase>& cases) {
  char* bytes = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  EXPECT_NE(out, nullptr);
  if (out == nullptr) return {};
  WriterOptions options;
  options.input_label = "world3.bgl";
  {
    std::unique_ptr<StationWriter> writer = format.make(out, options);
    writer->begin();
    for (const StationCase& c : cases) EXPECT_TRUE(writer->station(station_of(c)));
    std::string error;
    EXPECT_TRUE(writer->end(error)) << error;
  }
  std::fclose(out);
  std::string text(bytes, size);
  std::free(bytes);
  return text;
}

TEST(Writers, EachTextFormatWritesTheStationsAsExpected) {
  // The bytes each text format writes of STATIONS, in expected/writers.NAME;
  // the maps have tests of their own.
  const std::vector<StationCase> cases(std::begin(STATIONS), std::end(STATIONS));
  for (const ExportFormat* format : export_formats()) {
    if (format->draws_map) continue;
    SCOPED_TRACE(format->name);
    const std::string path = std::string(ZENDRIL_FORMATS_EXPECTED "/writers.") + format->name;
    const std::string expected = file_bytes(path);
    ASSERT_FALSE(expected.empty()) << "no expected bytes in " << path;
    EXPECT_EQ(visible(written(*format, cases)), visible(expected));
  }
}

TEST(Writers, WithNoStationsEachWritesItsFrameAlone) {
  for (const ExportFormat* format : export_formats()) {
    SCOPED_TRACE(format->name);
    const std::string text = written(*format, {});
    EXPECT_FALSE(text.empty());
    for (const StationCase& c : STATIONS) EXPECT_EQ(text.find(c.name), std::string::npos);
  }
}

TEST(Writers, EachSaysWhenItsStreamHasFailed) {
  // Every write to /dev/full fails with ENOSPC.
  for (const ExportFormat* format : export_formats()) {
    SCOPED_TRACE(format->name);
    std::FILE* out = std::fopen("/dev/full", "w");
    ASSERT_NE(out, nullptr) << "no /dev/full";
    WriterOptions options;
    options.input_label = "world3.bgl";
    std::unique_ptr<StationWriter> writer = format->make(out, options);
    writer->begin();
    // An NDB: the 1150 nav.dat keeps its VORs for the end, but writes NDBs.
    const Station station = station_of(STATIONS[2]);
    int told = 0;
    bool good = true;
    for (; told < 20000 && good; ++told) good = writer->station(station);
    if (format->draws_map) {
      // A map writes nothing before its end.
      EXPECT_TRUE(good);
    } else {
      // Once its buffer of 64 KiB has gone out, and from then on.
      EXPECT_FALSE(good);
      EXPECT_LT(told, 2000);
      EXPECT_FALSE(writer->station(station));
    }
    std::fclose(out);
  }
}

}  // namespace
