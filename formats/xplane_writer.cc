// nav.dat in the 810 layout, as X-Plane 8.10 to 10.52 read it (as
// earth_nav.dat) and FlightGear reads it (as Navaids/nav.dat.gz): an "I"
// line, a version line, a row a navaid, and "99". A row is its code (2 an
// NDB, 3 a VOR), latitude and longitude, elevation in feet, frequency (kHz
// for an NDB, MHz times 100 for a VOR), range in nautical miles, a number
// the NDB leaves unused and the VOR gives its slaved variation, the ident
// and the name, whose last word names the kind.
#include <cstdlib>

#include "cp437.h"
#include "decimal_texts.h"
#include "station_fields.h"
#include "text_formats.h"

namespace {

constexpr int NDB_ROW = 2;
constexpr int VOR_ROW = 3;
// The file holds neither elevation nor range nor variation. The ranges are
// the service volume of a high-altitude VOR and of an H-class NDB, so that
// a simulator receives each station as a real one of its kind.
constexpr int ELEVATION_FEET = 0;
constexpr int VOR_RANGE_NM = 130;
constexpr int NDB_RANGE_NM = 50;

// A row's fields are parted by blanks: an ident with a blank or control
// character in it, or none at all, would move the name into its place.
std::string ident_field(const char* ident) {
  std::string field;
  for (const char* c = ident; *c != '\0'; ++c)
    field += static_cast<unsigned char>(*c) <= ' ' ? '_' : *c;
  return field.empty() ? "_" : field;
}

// The frequency as the layout takes it: a VOR's in hundredths of a MHz from
// its channel (108.20 MHz is 10820), an NDB's in whole kHz (the layout has
// no tenths; 0 where the file's digits are not a number).
long frequency_field(const Station& station) {
  if (station.kind == StationKind::VOR) return 10820 + 5L * station.channel;
  char khz[KHZ_TEXT_ROOM];
  char* end = put_ndb_khz(khz, station.ndb_frequency[0], station.ndb_frequency[1],
                          station.ndb_frequency[2]);
  *end = '\0';
  return end != khz ? std::strtol(khz, nullptr, 10) : 0;
}

class XPlaneWriter final : public StationWriter {
 public:
  XPlaneWriter(std::FILE* out, const WriterOptions& options) : out_(out), options_(options) {}

  void begin() override {
    // "I": the line ends and byte order of a PC. The rest of the version
    // line is free text: where the data comes from.
    std::fprintf(out_, "I\n810 Version - the VORs and NDBs of %s, written by zendril-export\n",
                 sanitized_utf8(options_.input_label).c_str());
  }

  void station(const Station& station) override {
    const bool vor = station.kind == StationKind::VOR;
    StationFields fields;
    list_station_fields(station, fields);
    const StationField& latitude = fields.list[LATITUDE_FIELD];
    const StationField& longitude = fields.list[LONGITUDE_FIELD];
    std::fprintf(out_, "%d %12.*s %13.*s %6d %5ld %3d %8.3f %-4s %s%s%s\n", vor ? VOR_ROW : NDB_ROW,
                 static_cast<int>(latitude.length), latitude.value,
                 static_cast<int>(longitude.length), longitude.value, ELEVATION_FEET,
                 frequency_field(station), vor ? VOR_RANGE_NM : NDB_RANGE_NM, 0.0,
                 ident_field(station.ident).c_str(), station.name,
                 station.name[0] != '\0' ? " " : "", vor ? "VOR" : "NDB");
  }

  bool end(std::string&) override {
    std::fputs("99\n", out_);
    return true;
  }

 private:
  std::FILE* out_;
  const WriterOptions& options_;
};

}  // namespace

std::unique_ptr<StationWriter> make_xplane_writer(std::FILE* out, const WriterOptions& options) {
  return std::make_unique<XPlaneWriter>(out, options);
}
