// The schema of fields against what each format writes: every row of
// STATION_FIELDS, in its order, by the format's name and type for it, left
// out only where it may be and the station has no value; the maps' data
// attributes the rows they carry. A format that misses a row fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "export_runs.h"
#include "json_value.h"
#include "run_zendril.h"
#include "station_fields.h"

namespace {

using Names = std::vector<std::string>;

// A VOR, a VOR with ILS, an NDB, and an NDB whose BCD digits are no number;
// what each has no value for (an NDB has no radials, so no variation).
struct FixtureStation {
  const char* ident;
  std::set<std::string> without;
};
const FixtureStation STATIONS[] = {
    {"VOR1", {}},
    {"ILS1", {}},
    {"NB", {"channel", "magnetic_variation"}},
    {"ODD", {"frequency", "channel", "magnetic_variation"}},
};

SceneryImage fixture() {
  SceneryImage image;
  chain(image, 3, 2000,
        {vor(raw_latitude(41.5), raw_longitude(-88.25), "VOR1 ALPHA"), separator()});
  chain(image, 7, 2200,
        {vor(raw_latitude(-12.5), raw_longitude(130.75), "ILS1 BRAVO", 0x05), separator()});
  ndb_stretch(image,
              {ndb(0x52, 0x03, 5, raw_latitude(51.0), raw_longitude(-1.0), "NB   BEACON"),
               ndb(0x5A, 0x03, 5, raw_latitude(-33.0), raw_longitude(18.5), "ODD  ODD ONE")});
  return image;
}

// The rows every run writes, by the name `name_of` gives them; for a
// station, without those it has no value for.
template <typename NameOf>
Names row_names(NameOf name_of, const std::set<std::string>& without = {}) {
  Names names;
  for (const FieldRow& row : STATION_FIELDS) {
    if (!in_run(row, EVERY_RUN_FIELDS) || without.count(row.name) > 0) continue;
    names.push_back(name_of(row));
  }
  return names;
}
const char* own_name(const FieldRow& row) { return row.name; }

// Each match's first group, in order.
Names matches(const std::string& text, const std::regex& pattern) {
  Names found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
    found.push_back((*it)[1]);
  return found;
}

// The pieces of text from each `open` up to the next `close`.
std::vector<std::string> pieces(const std::string& text, const std::string& open,
                                const std::string& close) {
  std::vector<std::string> found;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
    found.push_back(text.substr(at + open.size(), text.find(close, at) - at - open.size()));
  return found;
}

RunResult exported(const char* format) {
  RunResult result = run_zendril_export(fixture(), {"-f", format});
  EXPECT_EQ(result.status, 0) << format << ": " << result.err;
  return result;
}

TEST(FieldSchema, EachRowHasItsOwnPlaceAndNames) {
  std::set<std::string> names, kml_names, map_names;
  for (const FieldRow& row : STATION_FIELDS) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(std::regex_match(row.name, std::regex("[a-z][a-z_]*")));
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_TRUE(kml_names.insert(kml_name(row)).second);
    if (row.on_map) {
      EXPECT_TRUE(map_names.insert(map_name(row)).second);
    }
    // A text from the record is escaped, so a TEXT; it has its own most.
    if (row.from_record) {
      EXPECT_EQ(row.type, FieldType::TEXT);
    }
    EXPECT_TRUE(row.unit[0] == '\0' || row.type == FieldType::NUMBER) << "a unit is a number's";
  }
  // GDAL's LIBKML driver takes "name" for the placemark's own.
  EXPECT_EQ(kml_names.count("name"), 0u);
}

TEST(FieldSchema, CsvHeadsItsColumnsWithEveryRow) {
  RunResult result = exported("csv");
  const std::string header = result.out.substr(0, result.out.find("\r\n"));
  Names columns = matches(header + ",", std::regex("([^,]*),"));
  EXPECT_EQ(columns, row_names(own_name));
}

TEST(FieldSchema, GeoJsonGivesEveryRowAPropertyNullOnlyWhereItMayBe) {
  RunResult result = exported("geojson");
  std::vector<std::string> features = pieces(result.out, "\"properties\":{", "}");
  ASSERT_EQ(features.size(), std::size(STATIONS));
  for (size_t i = 0; i < features.size(); ++i) {
    SCOPED_TRACE(STATIONS[i].ident);
    EXPECT_EQ(matches(features[i], std::regex("\"(\\w+)\":")), row_names(own_name));
    Names nulls = matches(features[i], std::regex("\"(\\w+)\":null"));
    EXPECT_EQ(std::set<std::string>(nulls.begin(), nulls.end()), STATIONS[i].without);
  }
}

TEST(FieldSchema, KmlTypesEveryRowInItsSchemaAndGivesEachPlacemarkItsData) {
  RunResult result = exported("kml");
  Names declared = matches(result.out, std::regex("<SimpleField name=\"(\\w+)\" type=\"\\w+\"/>"));
  EXPECT_EQ(declared, row_names([](const FieldRow& row) { return kml_name(row); }));
  Names types = matches(result.out, std::regex("<SimpleField name=\"\\w+\" type=\"(\\w+)\"/>"));
  EXPECT_EQ(types, row_names([](const FieldRow& row) { return kml_type(row); }));
  std::vector<std::string> placemarks = pieces(result.out, "<Placemark>", "</Placemark>");
  ASSERT_EQ(placemarks.size(), std::size(STATIONS));
  for (size_t i = 0; i < placemarks.size(); ++i) {
    SCOPED_TRACE(STATIONS[i].ident);
    std::set<std::string> without;
    for (const FieldRow& row : STATION_FIELDS)
      if (STATIONS[i].without.count(row.name) > 0) without.insert(row.name);
    Names expected;
    for (const FieldRow& row : STATION_FIELDS)
      if (in_run(row, EVERY_RUN_FIELDS) && without.count(row.name) == 0)
        expected.push_back(kml_name(row));
    EXPECT_EQ(matches(placemarks[i], std::regex("<SimpleData name=\"(\\w+)\">")), expected);
  }
}

TEST(FieldSchema, GpxGivesEachWaypointEveryRowWithAValue) {
  RunResult result = exported("gpx");
  std::vector<std::string> waypoints = pieces(result.out, "<wpt ", "</wpt>");
  ASSERT_EQ(waypoints.size(), std::size(STATIONS));
  for (size_t i = 0; i < waypoints.size(); ++i) {
    SCOPED_TRACE(STATIONS[i].ident);
    EXPECT_EQ(matches(waypoints[i], std::regex("<zendril:(\\w+)>")),
              row_names(own_name, STATIONS[i].without));
  }
}

// The rows the maps carry for a station, by their names on the maps.
std::set<std::string> map_rows_of(const std::string& ident) {
  std::set<std::string> without;
  for (const FixtureStation& station : STATIONS)
    if (ident == station.ident) without = station.without;
  std::set<std::string> expected;
  for (const FieldRow& row : STATION_FIELDS)
    if (row.on_map && in_run(row, EVERY_RUN_FIELDS) && without.count(row.name) == 0)
      expected.insert(map_name(row));
  return expected;
}

TEST(FieldSchema, TheMapsCarryTheRowsTheySayWithAValueEach) {
  RunResult result = exported("svg");
  std::vector<std::string> elements = pieces(result.out, "<use xlink:href=\"#", ">");
  std::vector<std::string> stations;
  for (const std::string& element : elements)
    if (element.find(" data-ident=") != std::string::npos) stations.push_back(element);
  ASSERT_EQ(stations.size(), std::size(STATIONS));
  for (const std::string& element : stations) {
    const std::string ident = matches(element, std::regex(" data-ident=\"([^\"]*)\""))[0];
    SCOPED_TRACE(ident);
    Names carried = matches(element, std::regex(" data-([a-z-]+)=\""));
    EXPECT_EQ(std::set<std::string>(carried.begin(), carried.end()), map_rows_of(ident));
    EXPECT_EQ(matches(element, std::regex(" data-([a-z-]+)=\"\"")), Names{});
  }
}

TEST(FieldSchema, ThePageCarriesTheSvgsRowsAndValuesInItsColumns) {
  const std::map<std::string, Row> svg = svg_stations(exported("svg").out);
  const JsonValue page = page_stations(exported("html").out);
  ASSERT_EQ(page.type, JsonValue::Type::OBJECT);
  // Each row the maps carry, and the page's own position.
  std::set<std::string> rows;
  for (const FieldRow& row : STATION_FIELDS)
    if (row.on_map) rows.insert(map_name(row));
  rows.insert("position");
  EXPECT_EQ(std::set<std::string>(page.keys.begin(), page.keys.end()), rows);
  ASSERT_EQ(svg.size(), std::size(STATIONS));
  for (const std::string& key : page.keys) ASSERT_EQ(page[key].size(), svg.size()) << key;
  for (size_t i = 0; i < svg.size(); ++i) {
    const std::string ident = page["ident"][i].as_string();
    SCOPED_TRACE(ident);
    const Row& element = svg.at(page["kind"][i].as_string() + ' ' + page["offset"][i].as_string());
    std::set<std::string> carried;
    for (const std::string& key : page.keys) {
      const JsonValue& value = page[key][i];
      if (value.type == JsonValue::Type::NUL) continue;
      carried.insert(key);
      EXPECT_NE(value.as_string(), "") << key;
      // To the digit what the SVG's attribute says.
      if (key != "position") {
        EXPECT_EQ(value.as_string(), element.at(key)) << key;
      }
    }
    std::set<std::string> expected = map_rows_of(ident);
    expected.insert("position");
    EXPECT_EQ(carried, expected);
  }
}

}  // namespace
