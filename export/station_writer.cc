#include "station_writer.h"

#include "map_writer.h"
#include "text_formats.h"

std::unique_ptr<StationWriter> make_station_writer(std::FILE* out, const ExportOptions& options) {
  switch (options.format) {
    case ExportFormat::GEOJSON: return make_geojson_writer(out, options);
    case ExportFormat::KML: return make_kml_writer(out, options);
    case ExportFormat::GPX: return make_gpx_writer(out, options);
    case ExportFormat::CSV: return make_csv_writer(out, options);
    case ExportFormat::SVG: return make_svg_writer(out, options);
    case ExportFormat::HTML: return make_html_writer(out, options);
  }
  return nullptr;
}
