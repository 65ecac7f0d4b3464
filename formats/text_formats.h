// The export's formats for today's GIS and GPS tools and flight simulators,
// each written as the stations are read: GeoJSON (RFC 7946), KML 2.2,
// GPX 1.1, CSV (RFC 4180) and X-Plane's nav.dat (810 layout).
#pragma once

#include "station_writer.h"

std::unique_ptr<StationWriter> make_geojson_writer(std::FILE* out, const WriterOptions& options);
std::unique_ptr<StationWriter> make_kml_writer(std::FILE* out, const WriterOptions& options);
std::unique_ptr<StationWriter> make_gpx_writer(std::FILE* out, const WriterOptions& options);
std::unique_ptr<StationWriter> make_csv_writer(std::FILE* out, const WriterOptions& options);
std::unique_ptr<StationWriter> make_xplane_writer(std::FILE* out, const WriterOptions& options);
