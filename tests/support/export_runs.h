// What the black-box tests of zendril-export share: the CSV export read back
// as rows, and the fixture files more than one of them runs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "json_value.h"
#include "run_zendril.h"

// A row of the CSV export: each field by its name.
using Row = std::map<std::string, std::string>;

// The rows of an RFC 4180 text (CR LF after each row, fields quoted where
// they must be).
std::vector<std::vector<std::string>> csv_records(const std::string& text);

// The export's CSV as rows keyed by the header's field names.
std::vector<Row> export_rows(const RunResult& result);

// The stations of an HTML page, as its data block holds them: a JSON
// object of columns, one a field. Throws std::runtime_error where the page
// has no such block or it is not JSON.
JsonValue page_stations(const std::string& page);

// The text of an XML attribute value as it reads (its five entities).
std::string xml_unescaped(const std::string& text);

// The stations of an SVG map, by kind and record offset, "VOR 2000" (it
// draws them in an order of its own): each element's data attributes by
// their names without "data-", their values as they read.
std::map<std::string, Row> svg_stations(const std::string& svg);

// text without the blanks that end it.
std::string trimmed(std::string text);

// value as "%.6f" prints it.
std::string degrees(double value);

// A file that holds every kind of record the readers meet: nulls, both VOR
// types, separators before and after a VOR, a record of unknown type, and
// in the NDB stretch gaps, stray bytes and NDBs.
SceneryImage mixed_file();

// Stations whose idents and names are markup that would end a script or a
// comment of a page, or open one, quotes and escapes, and NDBs whose names
// hold every byte 0x01-0xFF in order.
SceneryImage markup_file();

// One VOR a channel at each of the given longitudes (degrees, exact in the
// raw scale), at latitude 0, idents by index.
SceneryImage vors_at_longitudes(const std::vector<double>& longitudes, int32_t lat = 0);

// The idents of the CSV export's rows, each and a blank.
std::string idents(const RunResult& result);

// The state of a scratch directory after a run: each entry's name, and for
// a file its bytes, for a link where it points.
std::map<std::string, std::string> entries_of(const std::string& dir);

// The bytes of the image's file.
std::string bytes_of(const SceneryImage& image);

// 195 channels all point at one chain of 10,000 VORs: 1,950,000 stations
// out of half a megabyte, seconds of writing.
SceneryImage many_stations();
