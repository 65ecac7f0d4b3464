#include "map_writer.h"

#include <cmath>

#include "cp437.h"
#include "map_document.h"
#include "map_page.h"
#include "map_stations.h"
#include "map_view.h"

namespace {

// Finer than this a box has no size: positions are exported to a
// millionth of a degree.
constexpr double LEAST_SIDE_DEGREES = 1e-6;
// A box far taller than wide on the map would make a map of millions of
// pixels that nothing can show; the view round the stations never is.
constexpr double MOST_HEIGHT_PER_WIDTH = 64;

class MapWriter : public StationWriter {
 public:
  MapWriter(std::FILE* out, const WriterOptions& options, bool page)
      : out_(out), options_(options), page_(page) {}

  void begin() override {}
  // Kept for the end: nothing is written before it.
  bool station(const Station& station) override {
    stations_.add(station);
    return true;
  }

  bool end(std::string& error) override {
    if (stations_.over_limit()) {
      error = "too many stations for a map (" + std::to_string(stations_.count()) +
              "); narrow it with --box";
      return false;
    }
    if (page_ && stations_.count() > PAGE_STATION_LIMIT) {
      error = "too many stations for a page (" + std::to_string(stations_.count()) +
              ", at most 100,000); narrow it with --box, or draw them with -f svg";
      return false;
    }
    MapDocument document;
    document.file_label = sanitized_utf8(options_.input_label);
    document.view = map_view_of(stations_, options_.has_box, options_.box, options_.width);
    document.standalone = !page_;
    document.epoch = options_.epoch;
    document.labels = options_.labels;
    ComposedOutput output(out_);
    if (page_) {
      write_map_page(output, document, stations_);
    } else {
      write_map_svg(output, document, stations_);
    }
    output.flush();
    return true;
  }

 private:
  std::FILE* out_;
  const WriterOptions options_;
  const bool page_;
  MapStations stations_;
};

bool on_globe(double value, double limit) {
  return std::isfinite(value) && std::fabs(value) <= limit;
}

}  // namespace

bool check_map_options(const WriterOptions& options, std::string& problem) {
  if (!options.has_box) return true;
  const GeoBox& box = options.box;
  if (!on_globe(box.south, 90) || !on_globe(box.north, 90) || !on_globe(box.west, 180) ||
      !on_globe(box.east, 180) || box.south > box.north) {
    problem = "--box: the box of a map must lie on the globe";
    return false;
  }
  if (box.north - box.south < LEAST_SIDE_DEGREES || longitude_span(box) < LEAST_SIDE_DEGREES) {
    problem = "--box: a map needs a box of some size, not a line or a point";
    return false;
  }
  // A box beyond Mercator's limit lies in one hemisphere: it is drawn
  // polar stereographic.
  const MapView view = make_view(box, options.width);
  if (view.height > MOST_HEIGHT_PER_WIDTH * options.width) {
    problem = "--box: a map of this box would be more than " +
              std::to_string(static_cast<int>(MOST_HEIGHT_PER_WIDTH)) +
              " times as high as wide; give it more longitude";
    return false;
  }
  return true;
}

std::unique_ptr<StationWriter> make_svg_writer(std::FILE* out, const WriterOptions& options) {
  return std::make_unique<MapWriter>(out, options, false);
}

std::unique_ptr<StationWriter> make_html_writer(std::FILE* out, const WriterOptions& options) {
  return std::make_unique<MapWriter>(out, options, true);
}

// Their rows in the table of formats.
const ExportFormat SVG_FORMAT = {
    .name = "svg",
    .summary = "an SVG map of the stations",
    .make = make_svg_writer,
    .check = check_map_options,
    .draws_map = true,
    .extensions = "svg",
    .place = 50,
};
const ExportFormat HTML_FORMAT = {
    .name = "html",
    .summary = "one HTML page with that map to pan, zoom and search, offline",
    .make = make_html_writer,
    .check = check_map_options,
    .draws_map = true,
    .extensions = "html htm",
    .place = 60,
};
