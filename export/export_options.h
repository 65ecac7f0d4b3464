// The export's command line: zendril-export [OPTIONS] [FILE].
#pragma once

#include <cstdio>
#include <string>

enum class ExportFormat { GEOJSON, KML, GPX, CSV, SVG, HTML };
enum class KindFilter { ALL, VOR, NDB };

// A box in decimal degrees, bounds included. west > east: across the 180th
// meridian.
struct GeoBox {
  double south = -90, north = 90, west = -180, east = 180;
};

constexpr int MIN_MAP_WIDTH = 16;
constexpr int MAX_MAP_WIDTH = 16384;

struct ExportOptions {
  ExportFormat format = ExportFormat::GEOJSON;
  std::string input;   // empty: world3.bgl in the current directory
  std::string output;  // empty: standard output
  bool has_box = false;
  GeoBox box;
  KindFilter only = KindFilter::ALL;
  int width = 1200;  // map width in pixels (svg, html)
  bool width_given = false;  // --width was on the command line
  bool help = false;
  bool version = false;
};

// Reads the command line into options. False on a usage error, with the
// problem in one line (without the program's name) in `problem`.
bool parse_export_command_line(int argc, char** argv, ExportOptions& options,
                               std::string& problem);

// The format's name as -f takes it.
const char* format_name(ExportFormat format);

// The name the export's messages give the input: FILE as given, or world3.bgl.
const char* input_label(const ExportOptions& options);

// Whether (latitude, longitude) lies in the box, bounds included.
bool in_box(const GeoBox& box, double latitude, double longitude);

void print_export_help(std::FILE* out);
void print_export_version(std::FILE* out);
