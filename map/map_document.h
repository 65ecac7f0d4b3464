// The SVG map of the stations: the sea, the land, the graticule with its
// degrees, a symbol for each station with its fields as a title, ident
// labels when there are few enough, a title line and a legend with counts.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "map_stations.h"
#include "map_view.h"

// The map's title line and legend band, above and below the map itself.
constexpr double TITLE_BAND = 28;
constexpr double LEGEND_BAND = 30;
// Degree labels: their font size, and how near a corner a line may be and
// still have its label.
constexpr double DEGREE_FONT_SIZE = 10;
constexpr double DEGREE_CLEAR = 14;
// The page's finest outlines are drawn in pixels this many times smaller
// than the map's.
constexpr double FINE_SCALE = 8;
// The chart's colours.
constexpr const char* SEA_COLOUR = "#c9dff0";
constexpr const char* LAND_COLOUR = "#efe8d4";
constexpr const char* COAST_COLOUR = "#a39a7c";
constexpr const char* BORDER_COLOUR = "#9a7f9a";

// A document written to out: pieces gathered in text(), and texts composed
// in place in a buffer of its own (a station's), written out in pieces of
// about PIECE bytes and at the end, in the order they came.
class DocumentOutput {
 public:
  // The most one call of room may ask for.
  static constexpr size_t ROOM_MOST = 8192;

  explicit DocumentOutput(std::FILE* out)
      : out_(out), buffer_(std::make_unique_for_overwrite<char[]>(PIECE + ROOM_MOST)) {}
  std::string& text() { return text_; }
  // UTF-8 text as XML character data or an attribute value.
  void xml(const char* text);
  // Text composed whole elsewhere (a path's).
  void append(const char* text, size_t length);
  // Where a text composed in place goes, after all before it, with room
  // for `most` bytes (at most ROOM_MOST); commit(end) keeps it.
  char* room(size_t most);
  void commit(const char* end) {
    used_ = static_cast<size_t>(end - buffer_.get());
    if (used_ >= PIECE) write_buffer();
  }
  // Writes everything gathered.
  void finish();

 private:
  static constexpr size_t PIECE = 64 * 1024;
  void write_buffer();
  std::FILE* out_;
  // What the buffer holds comes before what text_ holds.
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  std::string text_;
};

struct MapDocument {
  std::string file_label;  // the input file as the title names it, valid UTF-8
  MapView view;
  bool standalone = true;  // an SVG file of its own (false: inside an HTML page)
};

// The view of these stations: the box when one is given, else the box
// around the stations.
MapView map_view_of(const MapStations& stations, bool has_box, const GeoBox& box, int width);

// The map's title line: file, station count and view (UTF-8, not escaped).
std::string map_title(const MapDocument& document, int64_t station_count);

// The page's legend: each kind's symbol and count, and the data's source.
void write_map_legend(std::string& out, const MapStations& stations);

void write_map_svg(DocumentOutput& output, const MapDocument& document,
                   const MapStations& stations);
