// The SVG map of the stations: the sea, the land, the graticule with its
// degrees, a symbol for each station with its fields as a title, ident
// labels when there are few enough, a title line and a legend with counts.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "map_stations.h"
#include "map_view.h"

// The map's title line and legend band, above and below the map itself.
constexpr double TITLE_BAND = 28;
constexpr double LEGEND_BAND = 30;

// Pieces of a document gathered and written to out in large blocks.
class DocumentOutput {
 public:
  explicit DocumentOutput(std::FILE* out) : out_(out) {}
  std::string& text() { return text_; }
  // Writes what is gathered once it is large.
  void pass();
  // Writes everything gathered.
  void finish();

 private:
  std::FILE* out_;
  std::string text_;
};

struct MapDocument {
  std::string_view file_label;  // the input file as the title names it
  MapView view;
  bool standalone = true;  // an SVG file of its own (false: inside an HTML page)
};

// The view of these stations: the box when one is given, else the box
// around the stations.
MapView map_view_of(const MapStations& stations, bool has_box, const GeoBox& box, int width);

// The text of the map's title line: file, station count and view.
std::string map_title(const MapDocument& document, int64_t station_count);

void write_map_svg(DocumentOutput& output, const MapDocument& document,
                   const MapStations& stations);
