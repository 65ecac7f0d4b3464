// --against through the real zendril-export: one world3.bgl against the
// same today in each kind of file (nav.dat 810 and 1100, plain and gzip,
// LF and CR LF, Latin-1; OurAirports' CSV), the rows passed over said with
// their file and line, and the files that cannot be compared with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export_runs.h"
#include "file_bytes.h"
#include "gzipped_text.h"
#include "run_zendril.h"

namespace {

// Five stations round Chicago: four VORs and an NDB.
SceneryImage chicago() {
  SceneryImage image;
  chain(image, 4, 2000,
        {vor(raw_latitude(41.89), raw_longitude(-88.35), "DPA  DU PAGE"), separator()});
  chain(image, 20, 2100,
        {vor(raw_latitude(42.60), raw_longitude(-87.93), "ENW  KENOSHA"), separator()});
  chain(image, 68, 2200,
        {vor(raw_latitude(41.07), raw_longitude(-87.85), "IKK  KANKAKEE"), separator()});
  chain(image, 120, 2300,
        {vor(raw_latitude(41.51), raw_longitude(-87.57), "CGT  CHICAGO HEIGHTS"), separator()});
  ndb_stretch(image,
              {ndb(0x09, 0x02, 0, raw_latitude(41.93), raw_longitude(-88.71), "DKB  DE KALB")});
  return image;
}

// Today: DPA as it was (its name in Latin-1 with an accent, the kind word
// after it), ENW three miles north, IKK on 111.70, CGT gone, DKB renamed.
std::string nav_dat_810(const char* end) {
  std::string rows[] = {
      "",
      "810 Version - data cycle 2013.10, build 20131334, metadata NavXP810.",
      "3  41.89000000 -088.35000000    750 10840  40   -2.0 DPA  DU P\xC2GE VOR-DME",
      "3  42.65000000 -087.93000000    700 10920  40   -2.0 ENW  KENOSHA VOR",
      "3  41.07000000 -087.85000000    600 11170  40   -2.0 IKK  KANKAKEE VORTAC",
      "4  41.88000000 -087.90000000    650 10970  18  90.0 IORD KORD 09L ILS-cat-III",
      "2  41.93000000 -088.71000000    880   209  25    0.0 DKB  SYCAMORE NDB",
      "99",
  };
  std::string text;
  for (const std::string& row : rows) text += row + end;
  return text;
}

std::string nav_dat_1100() {
  return "I\r\n1100 Version - data cycle 1802\r\n"
         "3  41.89000000 -088.35000000    750 10840  40   -2.0 DPA  ENRT K5 DU PAGE VOR-DME\r\n"
         "3  42.65000000 -087.93000000    700 10920  40   -2.0 ENW  ENRT K5 KENOSHA VOR\r\n"
         "3  41.07000000 -087.85000000    600 11170  40   -2.0 IKK  ENRT K5 KANKAKEE VORTAC\r\n"
         "2  41.93000000 -088.71000000    880   209  25    0.0 DKB  ENRT K5 SYCAMORE NDB\r\n"
         "99\r\n";
}

std::string ourairports_csv() {
  return "\"id\",\"filename\",\"ident\",\"name\",\"type\",\"frequency_khz\",\"latitude_deg\","
         "\"longitude_deg\",\"elevation_ft\"\n"
         "1,\"DPA\",\"DPA\",\"Du Page\",\"VOR-DME\",108400,41.89,-88.35,750\n"
         "2,\"ENW\",\"ENW\",\"Kenosha\",\"VOR\",109200,42.65,-87.93,700\n"
         "3,\"IKK\",\"IKK\",\"Kankakee\",\"VORTAC\",111700,41.07,-87.85,600\n"
         "4,\"ORD\",\"ORD\",\"Chicago O'Hare\",\"DME\",113900,41.98,-87.90,650\n"
         "5,\"DKB\",\"DKB\",\"Sycamore\",\"NDB\",209,41.93,-88.71,880\n";
}

SceneryImage bytes_of(const std::string& text) { return {Bytes(text.begin(), text.end())}; }

RunOptions beside(const std::string& name, const std::string& text) {
  RunOptions options;
  options.more_files.push_back({name, bytes_of(text)});
  return options;
}

std::string summary(const std::string& name, const std::string& counts) {
  return export_printed("zendril-export: " + name + ": " + counts + "\n");
}

// The CSV's rows by ident, each a map of column to value (no field of
// these fixtures needs quotes).
std::map<std::string, std::map<std::string, std::string>> rows_by_ident(const std::string& csv) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream cells(line + ",");
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    lines.push_back(fields);
  }
  std::map<std::string, std::map<std::string, std::string>> rows;
  for (size_t i = 1; i < lines.size(); ++i)
    for (size_t c = 0; c < lines[0].size() && c < lines[i].size(); ++c)
      rows[lines[i][2]][lines[0][c]] = lines[i][c];
  return rows;
}

TEST(Against, EachKindOfTodaysFileFindsTheSameChanges) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"nav.dat", nav_dat_810("\n")},     {"nav.dat.gz", gzipped(nav_dat_810("\r\n"))},
      {"earth_nav.dat", nav_dat_1100()},  {"earth_nav.dat.gz", gzipped(nav_dat_1100())},
      {"navaids.csv", ourairports_csv()}, {"navaids.csv.gz", gzipped(ourairports_csv())},
  };
  // Each station's fields, today's name aside (each file words it its own way).
  struct Expected {
    const char* ident;
    const char* today;
    const char* frequency;
    const char* latitude;
    const char* moved_nm;
    const char* moved_bearing;
  };
  const Expected expected[] = {
      {"DPA", "unchanged", "108.40", "41.890000", "0.00", ""},
      {"ENW", "moved", "109.20", "42.650000", "3.00", "0.0"},
      {"IKK", "retuned", "111.70", "41.070000", "0.00", ""},
      {"CGT", "gone", "", "", "", ""},
      {"DKB", "renamed", "209.0", "41.930000", "0.00", ""},
  };
  SceneryImage image = chicago();
  RunResult plain = run_zendril_export(image, {"-f", "csv"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult result = run_zendril_export(image, {"-f", "csv", std::string("--against=") + c.name},
                                          beside(c.name, c.text));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, summary(c.name,
                                  "4 matched, 1 moved, 1 retuned, 1 renamed, 1 gone; "
                                  "0 rows passed over"));
    auto rows = rows_by_ident(result.out);
    auto before = rows_by_ident(plain.out);
    ASSERT_EQ(rows.size(), 5u);
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.ident);
      auto& row = rows[e.ident];
      EXPECT_EQ(row["today"], e.today);
      EXPECT_EQ(row["today_ident"], e.today == std::string("gone") ? "" : e.ident);
      EXPECT_EQ(row["today_frequency"], e.frequency);
      EXPECT_EQ(row["today_latitude"], e.latitude);
      EXPECT_EQ(row["moved_nm"], e.moved_nm);
      EXPECT_EQ(row["moved_bearing"], e.moved_bearing);
      // The file's own fields as they were.
      for (auto& [column, value] : before[e.ident]) EXPECT_EQ(row[column], value) << column;
    }
    EXPECT_EQ(rows["DKB"]["today_name"].substr(0, 8),
              c.name[0] == 'n' && c.name[3] == 'a' ? "Sycamore" : "SYCAMORE");
  }
}

TEST(Against, WithoutItNoByteOfAnyFormatChanges) {
  // The comparison's fields only where --against asks for them; nav.dat
  // is the same with it.
  SceneryImage image = chicago();
  for (const char* format : {"geojson", "kml", "gpx", "csv", "xplane", "svg"}) {
    SCOPED_TRACE(format);
    RunResult plain = run_zendril_export(image, {"-f", format});
    RunResult compared = run_zendril_export(image, {"-f", format, "--against=nav.dat"},
                                            beside("nav.dat", nav_dat_810("\n")));
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(count_of(plain.out, "today"), 0);
    if (std::string(format) == "xplane")
      EXPECT_EQ(compared.out, plain.out);
    else if (std::string(format) == "svg")
      EXPECT_EQ(count_of(compared.out, "data-today=\""), 5 + 4);  // each station, each ring
    else
      EXPECT_GT(count_of(compared.out, "today_frequency"), 0);
  }
}

TEST(Against, AClusterIsRingedOnceInTheColourOfItsFirstStationThatChanged) {
  // 16 pixels for two degrees: the five stations within the spacing of
  // DPA, the first in priority, whose cluster counts them all. DPA is as it
  // was, ENW (the next) moved: one ring, orange, round the cluster.
  const RunResult result = run_zendril_export(
      chicago(), {"-f", "svg", "--against=nav.dat", "--box=41,43,-89,-87", "--width=16"},
      beside("nav.dat", nav_dat_810("\n")));
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(count_of(result.out, "<g data-cluster=\"5\">"), 1);
  EXPECT_EQ(count_of(result.out, "<circle r=\"8\""), 1);
  EXPECT_NE(result.out.find("stroke=\"#e66100\" data-today=\"moved"), std::string::npos);
}

TEST(Against, ThePageCarriesTheComparisonOfEachStationAsTheSvgDoes) {
  SceneryImage image = chicago();
  const RunOptions options = beside("nav.dat", nav_dat_810("\n"));
  const std::map<std::string, Row> svg =
      svg_stations(run_zendril_export(image, {"-f", "svg", "--against=nav.dat"}, options).out);
  const JsonValue page =
      page_stations(run_zendril_export(image, {"-f", "html", "--against=nav.dat"}, options).out);
  size_t compared = 0;
  for (size_t i = 0; i < page["ident"].size(); ++i) {
    const Row& element = svg.at(page["kind"][i].as_string() + ' ' + page["offset"][i].as_string());
    SCOPED_TRACE(element.at("ident"));
    for (const char* key : {"today", "today-name", "today-frequency", "today-position", "moved"}) {
      const JsonValue& value = page[key][i];
      if (value.type == JsonValue::Type::NUL) {
        EXPECT_EQ(element.count(key), 0u) << key;
      } else {
        EXPECT_EQ(value.as_string(), element.at(key)) << key;
        compared += std::string(key) == "today";
      }
    }
  }
  EXPECT_EQ(compared, 5u);
  // Without --against the page has no such column.
  EXPECT_EQ(page_stations(run_zendril_export(image, {"-f", "html"}).out).keys.size(),
            page.keys.size() - 5);
}

TEST(Against, OnlyTheStationsWrittenAndTheKindsHeldAreCompared) {
  SceneryImage image = chicago();
  RunOptions options = beside("nav.dat", nav_dat_810("\n"));
  RunResult vors =
      run_zendril_export(image, {"-f", "csv", "--only=vor", "--against", "nav.dat"}, options);
  EXPECT_EQ(vors.err, summary("nav.dat",
                              "3 matched, 1 moved, 1 retuned, 0 renamed, 1 gone; "
                              "0 rows passed over"));
  RunResult box = run_zendril_export(
      image, {"-f", "csv", "--box=41.5,42,-89,-88", "--against", "nav.dat"}, options);
  EXPECT_EQ(box.err, summary("nav.dat",
                             "2 matched, 0 moved, 0 retuned, 1 renamed, 0 gone; "
                             "0 rows passed over"));
  // No NDB today: the file's NDB is not called gone.
  std::string vors_only = "I\n810 Version\n3 41.89 -88.35 0 10840 40 0.0 DPA DU PAGE VOR\n99\n";
  RunResult held =
      run_zendril_export(image, {"-f", "csv", "--against=vors.dat"}, beside("vors.dat", vors_only));
  EXPECT_EQ(held.err, summary("vors.dat",
                              "1 matched, 0 moved, 0 retuned, 0 renamed, 3 gone, "
                              "1 not compared (it holds no NDB); 0 rows passed over"));
}

TEST(Against, RowsPassedOverAreSaidWithTheirFileAndLine) {
  std::string text =
      "I\n810 Version\n"
      "3 41.89 -88.35 0 10840 40 0.0 DPA DU PAGE VOR\n"      // 3
      "3 41.89 -88.35 0 10840\n"                             // 4
      "2 41.93 -288.71 0 209 25 0.0 DKB DE KALB NDB\n"       // 5
      "\x1b[2J 41.93 -88.71 0 209 25 0.0 DKB DE KALB NDB\n"  // 6
      "2 41.93 -88.71 0 209 25 0.0 DKB DE KALB NDB\n";       // 7, no 99
  RunResult result = run_zendril_export(chicago(), {"-f", "csv", "--against=today.dat"},
                                        beside("today.dat", text));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.err,
      export_printed("zendril-export: today.dat:4: a VOR row of 5 fields; the layout has 9\n"
                     "zendril-export: today.dat:5: no position on the globe: '41.93' '-288.71'\n"
                     "zendril-export: today.dat:6: not a row of nav.dat: its code is '\\x1B[2J'\n"
                     "zendril-export: today.dat: 2 matched, 0 moved, 0 retuned, 0 renamed, "
                     "3 gone; 3 rows passed over\n"));
}

TEST(Against, AFileThatCannotBeComparedWithEndsTheRun) {
  struct Case {
    std::vector<std::string> args;
    RunOptions options;
    int status;
    std::string err;
  };
  RunOptions same = beside("nav.dat", nav_dat_810("\n"));
  const Case cases[] = {
      {{"--against=notes.txt"},
       beside("notes.txt", "Shopping list\nmilk\n"),
       1,
       "notes.txt: neither a nav.dat (a line I, A or empty, then the version) nor OurAirports' "
       "navaids.csv (a header naming ident, name, type, frequency_khz, latitude_deg and "
       "longitude_deg)"},
      {{"--against=cut.gz"},
       beside("cut.gz", gzipped(nav_dat_810("\n")).substr(0, 40)),
       1,
       "cut.gz: gzip data cut short"},
      {{"--against=none.dat"}, {}, 1, "none.dat: No such file or directory"},
      {{"--against=nav.dat", "-o", "nav.dat"}, same, 1, "nav.dat: is the input file"},
      {{"--against="}, {}, 2, "--against needs a file name\nTry 'zendril-export --help'."},
      {{"--against=-", "-"},
       {},
       2,
       "standard input cannot be both the file read and --against\nTry 'zendril-export --help'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // The system's own words differ there.
    if (export_under_wine() && c.err.find("No such file") != std::string::npos) continue;
    RunOptions options = c.options;
    std::string kept;
    options.after_run = [&](const std::string& dir) { kept = file_bytes(dir + "/nav.dat"); };
    RunResult result = run_zendril_export(chicago(), c.args, options);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, export_printed("zendril-export: " + c.err + "\n"));
    if (!c.options.more_files.empty() && c.options.more_files[0].first == "nav.dat") {
      EXPECT_EQ(kept, nav_dat_810("\n"));
    }
  }
}

TEST(Against, TodaysDataFromStandardInput) {
  RunOptions piped;
  piped.stdin_piped = true;
  piped.stdin_bytes = gzipped(ourairports_csv());
  RunResult result = run_zendril_export(chicago(), {"-f", "csv", "--against=-"}, piped);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, summary("standard input",
                                "4 matched, 1 moved, 1 retuned, 1 renamed, "
                                "1 gone; 0 rows passed over"));
}

}  // namespace
