// Writes the world3.bgl fixtures that the map checks (map_render.py,
// map_page.py) feed to zendril-export, made with the test fixture writer.
//
//   map_fixtures DIR
//
// DIR/places.bgl: one station of each kind on land far from any other
//   (a VOR in the Sahara, a VOR with ILS in Siberia, an NDB in Australia),
//   an NDB on the open Pacific, and a VOR and an NDB either side of the
//   180th meridian.
// DIR/empty.bgl: a file with no station at all.
// DIR/poles.bgl, DIR/north_pole.bgl: stations at and near the poles.
// DIR/crowd_50000.bgl: 50,000 stations anywhere, for density and speed
// (map_fixtures DIR COUNT writes DIR/crowd_COUNT.bgl alone).
// DIR/random_N.bgl (N = 0..7): stations anywhere on the globe, with names of
//   any characters, from a fixed seed.
// DIR/markup.bgl: stations whose idents and names are markup that would end
//   a script or a comment of a page, or open one, quotes and escapes, and
//   names of every byte (export_runs.h's markup_file).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "export_runs.h"
#include "scenery_image.h"

namespace {

SceneryImage places() {
  SceneryImage image;
  chain(image, 3, 2000, {vor(raw_latitude(21.5), raw_longitude(15.5), "SAH  SAHARA"), separator()});
  chain(image, 40, 2200,
        {vor(raw_latitude(62.25), raw_longitude(101.5), "SIB  SIBERIA", 0x05), separator()});
  chain(image, 41, 2400,
        {vor(raw_latitude(66.0), raw_longitude(179.5), "EDG  DATE LINE WEST"), separator()});
  ndb_stretch(image,
              {ndb(0x35, 0x02, 0, raw_latitude(-24.0), raw_longitude(133.5), "OZ   OUTBACK"),
               ndb(0x40, 0x03, 5, raw_latitude(5.0), raw_longitude(-150.0), "PAC  PACIFIC"),
               ndb(0x22, 0x02, 5, raw_latitude(-16.5), raw_longitude(-179.5), "FJ   FIJI EAST")});
  return image;
}

// Stations near either pole: at the north pole itself, a degree from it
// and farther, an NDB among them; and the same round the south pole.
// DIR/north_pole.bgl holds the northern ones alone.
SceneryImage near_poles(bool south_too) {
  SceneryImage image;
  chain(image, 5, 2000,
        {vor(raw_latitude(90.0), raw_longitude(0.0), "NPL  NORTH POLE"),
         vor(raw_latitude(89.0), raw_longitude(10.0), "N89  EIGHTY NINE"),
         vor(raw_latitude(87.0), raw_longitude(-120.0), "N87  EIGHTY SEVEN"),
         vor(raw_latitude(86.5), raw_longitude(170.0), "N86  DATE LINE"), separator()});
  if (south_too) {
    chain(image, 45, 2200,
          {vor(raw_latitude(-90.0), raw_longitude(0.0), "SPL  SOUTH POLE"),
           vor(raw_latitude(-89.0), raw_longitude(-40.0), "S89  MINUS EIGHTY NINE"),
           vor(raw_latitude(-87.0), raw_longitude(150.0), "S87  MINUS EIGHTY SEVEN"), separator()});
  }
  ndb_stretch(image, {ndb(0x35, 0x02, 0, raw_latitude(88.0), raw_longitude(-60.0), "N88  NDB")});
  return image;
}

SceneryImage empty() {
  SceneryImage image;
  truncate(image, kNdbStretchEnd);
  return image;
}

// Up to 60 VORs over random channels and up to 40 NDBs, anywhere on the
// globe; text fields of random bytes 0x01-0xFF.
SceneryImage random_file(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> latitude(-89.9, 89.9);
  std::uniform_real_distribution<double> longitude(-180.0, 180.0);
  std::uniform_int_distribution<int> byte(1, 255);
  std::uniform_int_distribution<int> channel(0, 194);
  const auto text = [&](size_t length) {
    std::string t;
    for (size_t i = 0; i < length; ++i) t += static_cast<char>(byte(random));
    return t;
  };
  SceneryImage image;
  const int vors = std::uniform_int_distribution<int>(1, 60)(random);
  uint32_t offset = 2000;
  bool used[195] = {};
  for (int i = 0; i < vors; ++i) {
    const int c = channel(random);
    if (used[c]) continue;
    used[c] = true;
    const uint8_t type = random() % 4 == 0 ? 0x05 : 0x04;
    // One draw a statement: the order of a call's arguments is the
    // compiler's, and the fixtures are the same whichever built them.
    const std::string name = text(29);
    const double east = longitude(random);
    const double north = latitude(random);
    chain(image, c, offset,
          {vor(raw_latitude(north), raw_longitude(east), name, type), separator()});
    offset += 200;
  }
  uint32_t at = kNdbStretchStart;
  const int ndbs = std::uniform_int_distribution<int>(0, 40)(random);
  for (int i = 0; i < ndbs; ++i) {
    const std::string name = text(28);
    const double east = longitude(random);
    const double north = latitude(random);
    const auto tenths = static_cast<uint8_t>(random() % 10);
    const auto hundreds = static_cast<uint8_t>(random() % 4);
    const auto units = static_cast<uint8_t>(random() % 0x100);
    Bytes record = ndb(units, hundreds, tenths, raw_latitude(north), raw_longitude(east), name);
    place(image, at, record);
    at += static_cast<uint32_t>(record.size());
  }
  return image;
}

// `count` stations, all but 2,000 of them VORs spread over the 195
// channels, the rest NDBs, anywhere between 60 S and 72 N: the crowd that
// the page's benchmark and its density check take.
SceneryImage crowd_file(int count) {
  std::mt19937 random(50000);
  std::uniform_real_distribution<double> latitude(-60.0, 72.0);
  std::uniform_real_distribution<double> longitude(-180.0, 180.0);
  const auto ident = [&](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>('A' + random() % 26);
    return t;
  };
  SceneryImage image;
  const int vor_count = count - 2000;
  const int vors_per_channel = vor_count / 195 + 1;
  uint32_t offset = kNdbStretchEnd + 16;
  int vors = 0;
  for (int channel = 0; channel < 195; ++channel) {
    Bytes records;
    for (int i = 0; i < vors_per_channel && vors < vor_count; ++i, ++vors) {
      const std::string name = ident(3) + " CROWD " + std::to_string(vors);
      const double east = longitude(random);
      const double north = latitude(random);
      const Bytes record = vor(raw_latitude(north), raw_longitude(east), name);
      records.insert(records.end(), record.begin(), record.end());
    }
    const Bytes end = separator();
    records.insert(records.end(), end.begin(), end.end());
    index_entry(image, channel, static_cast<int32_t>(offset) - 0x80);
    place(image, offset, records);
    offset += static_cast<uint32_t>(records.size());
  }
  Bytes beacons;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = ident(2) + "  CROWD BEACON";
    const double east = longitude(random);
    const double north = latitude(random);
    const Bytes record = ndb(0x35, 0x02, 0, raw_latitude(north), raw_longitude(east), name);
    beacons.insert(beacons.end(), record.begin(), record.end());
  }
  place(image, kNdbStretchStart, beacons);
  return image;
}

}  // namespace

// Writes image to path, or says why it could not.
bool written_to(const std::string& path, const SceneryImage& image) {
  errno = 0;
  if (write_image_file(path, image)) return true;
  std::fprintf(stderr, "map_fixtures: %s: %s\n", path.c_str(),
               errno != 0 ? std::strerror(errno) : "cannot write it");
  return false;
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: map_fixtures DIR [COUNT]\n");
    return 2;
  }
  const std::string dir = argv[1];
  // DIR is made where it is missing, as mkdir -p makes it.
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  if (argc == 3) {
    // Only DIR/crowd_COUNT.bgl, for the benchmark.
    const int count = std::atoi(argv[2]);
    if (count < 2000 || count > 1000000) {
      std::fprintf(stderr, "map_fixtures: COUNT from 2000 to 1000000\n");
      return 2;
    }
    return written_to(dir + "/crowd_" + std::to_string(count) + ".bgl", crowd_file(count)) ? 0 : 1;
  }
  bool written = written_to(dir + "/places.bgl", places()) &&
                 written_to(dir + "/empty.bgl", empty()) &&
                 written_to(dir + "/poles.bgl", near_poles(true)) &&
                 written_to(dir + "/north_pole.bgl", near_poles(false));
  written = written && written_to(dir + "/markup.bgl", markup_file());
  for (unsigned n = 0; n < 8; ++n)
    written = written && written_to(dir + "/random_" + std::to_string(n) + ".bgl", random_file(n));
  written = written && written_to(dir + "/crowd_50000.bgl", crowd_file(50000));
  return written ? 0 : 1;
}
