// The SVG map of the stations: the sea, the land, the graticule with its
// degrees, a symbol for each station with its fields as a title, ident
// labels when there are few enough, a title line and a legend with counts.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "composed_output.h"
#include "map_stations.h"
#include "map_view.h"
#include "station_writer.h"

// The map's title line and legend band, above and below the map itself.
constexpr double TITLE_BAND = 28;
constexpr double LEGEND_BAND = 30;
// Degree labels: their font size, and how near a corner a line may be and
// still have its label.
constexpr double DEGREE_FONT_SIZE = 10;
constexpr double DEGREE_CLEAR = 14;
// Space kept clear between two degree labels of one edge.
constexpr double DEGREE_LABEL_GAP = 4;
// The page's finest outlines are drawn in pixels this many times smaller
// than the map's.
constexpr double FINE_SCALE = 8;
// The chart's colours.
constexpr const char* SEA_COLOUR = "#c9dff0";
constexpr const char* LAND_COLOUR = "#efe8d4";
constexpr const char* COAST_COLOUR = "#a39a7c";
constexpr const char* BORDER_COLOUR = "#9a7f9a";

// Close in, a VOR's compass rose, as charts print one round it: a ring
// with a tick each 5 degrees, longer each 30, and the magnetic north marked
// by an arrowhead, turned by the station's variation. Kept apart by twice
// the radius, in priority order, and so many at most, so that crowds cost
// no more than a few.
constexpr double ROSE_RADIUS = 34;
constexpr size_t MOST_ROSES = 256;
constexpr const char* ROSE_COLOUR = "#1a5fb4";
constexpr const char* ROSE_NORTH_COLOUR = "#c01c28";

struct MapDocument {
  std::string file_label;  // the input file as the title names it, valid UTF-8
  MapView view;
  bool standalone = true;                  // an SVG file of its own (false: inside an HTML page)
  double epoch = 1993.0;                   // of the VORs' magnetic variation
  MapLabels labels = MapLabels::BY_SCALE;  // what the SVG's labels say
};

// The view of these stations: the box when one is given, else the box
// around the stations.
MapView map_view_of(const MapStations& stations, bool has_box, const GeoBox& box, int width);

// The map's title line: file, station count and view (UTF-8, not escaped).
std::string map_title(const MapDocument& document, int64_t station_count);

// The page's legend: each kind's symbol and count, and the data's source.
void write_map_legend(std::string& out, const MapDocument& document, const MapStations& stations);

void write_map_svg(ComposedOutput& output, const MapDocument& document,
                   const MapStations& stations);

// The page's stations, for its data block: one JSON object of columns, each
// field's texts for every station in the file's order (null where a station
// has none) as the SVG's data attributes hold them, under their names
// there; "position" in degrees and minutes; with --against the
// comparison's. Every text escaped so that nothing in it can end the block.
void write_page_stations(ComposedOutput& output, const MapDocument& document,
                         const MapStations& stations);
