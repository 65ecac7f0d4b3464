// Development driver of the map writers until zendril-export calls them:
// reads stations as tab-separated lines (VOR|ILS|NDB, ident, name,
// frequency text, latitude, longitude) on stdin and writes the map.
//   map_driver svg|html [--box S,N,W,E] [--width N] [--input NAME]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "map_writer.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ExportOptions options;
  options.format = std::strcmp(argv[1], "html") == 0 ? ExportFormat::HTML : ExportFormat::SVG;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--box") {
      options.has_box = true;
      if (std::sscanf(argv[i + 1], "%lf,%lf,%lf,%lf", &options.box.south, &options.box.north,
                      &options.box.west, &options.box.east) != 4)
        return 2;
    } else if (name == "--width") {
      options.width = std::atoi(argv[i + 1]);
    } else if (name == "--input") {
      options.input = argv[i + 1];
    }
  }
  std::string problem;
  if (!check_map_options(options, problem)) {
    std::fprintf(stderr, "map_driver: %s\n", problem.c_str());
    return 2;
  }
  auto writer = options.format == ExportFormat::HTML ? make_html_writer(stdout, options)
                                                     : make_svg_writer(stdout, options);
  writer->begin();
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    std::string kind, ident, name, freq, lat, lon;
    std::getline(fields, kind, '\t');
    std::getline(fields, ident, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, freq, '\t');
    std::getline(fields, lat, '\t');
    std::getline(fields, lon, '\t');
    Station station;
    station.kind = kind == "NDB" ? NavaidKind::NDB : NavaidKind::VOR;
    station.ils = kind == "ILS";
    std::snprintf(station.ident, sizeof station.ident, "%s", ident.c_str());
    std::snprintf(station.name, sizeof station.name, "%s", name.c_str());
    std::snprintf(station.frequency_text, sizeof station.frequency_text, "%s", freq.c_str());
    station.latitude = std::atof(lat.c_str());
    station.longitude = std::atof(lon.c_str());
    writer->station(station);
  }
  std::string error;
  if (!writer->end(error)) {
    std::fprintf(stderr, "map_driver: %s\n", error.c_str());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
