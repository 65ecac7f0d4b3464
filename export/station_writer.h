// A format of the export: told of each exported station in reading order
// (VORs in channel order, then NDBs), between a begin and an end.
#pragma once

#include <cstdio>
#include <memory>

#include "export_options.h"
#include "station.h"

class StationWriter {
 public:
  virtual ~StationWriter() = default;
  virtual void begin() = 0;
  virtual void station(const Station& station) = 0;
  // Writes what is left. False, with why in `error`, when the format cannot
  // be written at all (nothing has been written then).
  virtual bool end(std::string& error) = 0;
};

// The writer of options.format onto out.
std::unique_ptr<StationWriter> make_station_writer(std::FILE* out, const ExportOptions& options);
