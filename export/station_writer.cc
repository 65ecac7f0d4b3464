#include "station_writer.h"

#include "text_formats.h"

std::unique_ptr<StationWriter> make_station_writer(std::FILE* out, const ExportOptions& options) {
  switch (options.format) {
    case ExportFormat::GEOJSON: return make_geojson_writer(out, options);
    case ExportFormat::KML: return make_kml_writer(out, options);
    case ExportFormat::GPX: return make_gpx_writer(out, options);
    case ExportFormat::CSV: return make_csv_writer(out, options);
    // The maps: not yet in this build.
    case ExportFormat::SVG:
    case ExportFormat::HTML: return nullptr;
  }
  return nullptr;
}
