// The maps through the real zendril-export: what a file with no station
// draws, the usage errors of a map, and a hostile file with more stations
// than a map is drawn of.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "export_runs.h"
#include "file_bytes.h"
#include "run_zendril.h"

namespace {

namespace fs = std::filesystem;

// The value of attribute `name` in the first element of `text` that starts
// with `start`.
std::string attribute_after(const std::string& text, const std::string& start,
                            const std::string& name) {
  const size_t element = text.find(start);
  if (element == std::string::npos) return "nan";
  const size_t at = text.find(" " + name + "=\"", element);
  if (at == std::string::npos || at > text.find('>', element)) return "nan";
  const size_t value = at + name.size() + 3;
  return text.substr(value, text.find('"', value) - value);
}

SceneryImage no_stations() {
  SceneryImage image;
  truncate(image, kNdbStretchEnd);
  return image;
}

TEST(MapExport, AFileWithNoStationsDrawsTheLandAndALegendOfNoKind) {
  for (const char* format : {"svg", "html"}) {
    SCOPED_TRACE(format);
    RunResult result = run_zendril_export(no_stations(), {"-f", format});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, export_printed("zendril-export: world3.bgl: no navaids found\n"));
    // The legend: SVG text in the map, HTML in the page.
    EXPECT_EQ(count_of(result.out, "<use xlink:href"), 0u);
    EXPECT_EQ(count_of(result.out, "data-legend=\""), 0u);
    EXPECT_NE(result.out.find("0 stations"), std::string::npos);
    // The whole world, with its land.
    EXPECT_NE(result.out.find(
                  "data-south=\"-90\" data-north=\"90\" data-west=\"-180\" data-east=\"180\""),
              std::string::npos);
    const size_t land = result.out.find("id=\"land\"");
    ASSERT_NE(land, std::string::npos);
    const size_t path = result.out.find(" d=\"", land);
    ASSERT_NE(path, std::string::npos);
    EXPECT_GT(result.out.find('"', path + 4) - path, 10000u);
  }
}

// Boxes the maps cannot show: each refused by both maps with its reason,
// taken by the other formats.
TEST(MapExport, BoxesAMapCannotShowAreUsageErrorsForTheMapsOnly) {
  struct Refused {
    std::vector<const char*> boxes;
    const char* problem;
  };
  const Refused cases[] = {
      // 1e-5 degrees of longitude by 10 of latitude would be 1.2e9 pixels
      // high; 64 times as high as wide is the most a map may be.
      {{"0,10,5,5.00001", "84,85,10,10.01", "-60,60,0,1.8"},
       "a map of this box would be more than 64 times as high as wide; give it more longitude"},
      {{"41,41,-88,-87", "41,42,-88,-88", "-10,10,180,-180"},
       "a map needs a box of some size, not a line or a point"},
  };
  for (const Refused& refused : cases) {
    for (const char* box : refused.boxes) {
      SCOPED_TRACE(box);
      for (const char* format : {"svg", "html"}) {
        RunResult result = run_zendril_export(no_stations(), {"-f", format, "--box", box});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, export_printed(std::string("zendril-export: --box: ") +
                                             refused.problem + "\nTry 'zendril-export --help'.\n"));
      }
      // The other formats take such a box: its stations lie within it.
      EXPECT_EQ(run_zendril_export(no_stations(), {"-f", "geojson", "--box", box}).status, 0);
    }
  }
  // As tall as that and no taller is drawn; a box that reaches past the
  // limit is drawn to it, or polar stereographic, as one wholly beyond it.
  for (const char* box :
       {"-60,60,0,2.4", "80,90,0,40", "-10,90,0,40", "86,90,0,10", "-90,-85.1,-180,180"}) {
    RunResult drawn = run_zendril_export(no_stations(), {"-f", "svg", "--box", box});
    EXPECT_EQ(drawn.status, 0) << box << drawn.err;
  }
}

// One chain of `count` VORs, past the NDB stretch: count + 1 stations, as
// zendril lists them, for the scan of the stretch runs on to the first of
// them and reads it as an NDB too.
SceneryImage chain_of_vors(int count) {
  SceneryImage many;
  Bytes chain_bytes;
  const Bytes record = vor(4000000, -3000000, "MANY STATIONS");
  for (int i = 0; i < count; ++i)
    chain_bytes.insert(chain_bytes.end(), record.begin(), record.end());
  chain_bytes.insert(chain_bytes.end(), {0x15, 0, 0, 0, 0, 0, 0, 0, 0});
  index_entry(many, 0, kNdbStretchEnd + 16 - 0x80);
  place(many, kNdbStretchEnd + 16, chain_bytes);
  return many;
}

TEST(MapExport, PastAHundredThousandStationsThePageIsRefusedAndTheSvgDrawn) {
  const SceneryImage many = chain_of_vors(100000);
  const RunResult page = run_zendril_export(many, {"-f", "html"});
  EXPECT_EQ(page.status, 1);
  EXPECT_EQ(page.out, "");
  EXPECT_EQ(page.err,
            export_printed("zendril-export: too many stations for a page (100001, at most "
                           "100,000); narrow it with --box, or draw them with -f svg\n"));
  const RunResult svg = run_zendril_export(many, {"-f", "svg"});
  EXPECT_EQ(svg.status, 0) << svg.err;
  EXPECT_EQ(count_of(svg.out, "data-kind=\"VOR\""), 100000u);
  EXPECT_EQ(count_of(svg.out, "data-kind=\"NDB\""), 1u);
}

TEST(MapExport, ThePagesStationsHoldAnyTextAsItIsAndNothingEndsTheirBlock) {
  // Texts that would end the block, open a comment or a script in it, or
  // end its strings, and every byte of the code page.
  const SceneryImage image = markup_file();
  const RunResult page = run_zendril_export(image, {"-f", "html"});
  ASSERT_EQ(page.status, 0) << page.err;
  const std::vector<Row> rows = export_rows(run_zendril_export(image, {"-f", "csv"}));
  const JsonValue stations = page_stations(page.out);
  ASSERT_EQ(stations["name"].size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(stations["ident"][i].as_string(), rows[i].at("ident"));
    EXPECT_EQ(stations["name"][i].as_string(), rows[i].at("name"));
  }
  // Between the block's start and its end no '<' at all, nor a control
  // character.
  const std::string open = "<script type=\"application/json\" id=\"stations\">";
  const size_t start = page.out.find(open) + open.size();
  const std::string block = page.out.substr(start, page.out.find("</script>", start) - start);
  EXPECT_EQ(block.find('<'), std::string::npos);
  EXPECT_EQ(std::count_if(block.begin(), block.end(), [](char c) { return c >= 0 && c < 0x20; }),
            0);
}

TEST(MapExport, AHundredThousandStationsStillMakeAPage) {
  const RunResult page = run_zendril_export(chain_of_vors(99999), {"-f", "html"});
  EXPECT_EQ(page.status, 0) << page.err;
  const JsonValue kinds = page_stations(page.out)["kind"];
  ASSERT_EQ(kinds.size(), 100000u);
  EXPECT_EQ(std::count_if(kinds.items.begin(), kinds.items.end(),
                          [](const JsonValue& kind) { return kind.as_string() == "VOR"; }),
            99999);
  EXPECT_EQ(kinds[99999].as_string(), "NDB");
}

TEST(MapExport, AWidthFrom16To16384PixelsIsDrawnAndOnePastIsRefused) {
  // Either end is drawn at that width; a pixel past it is a usage error.
  for (int width : {16, 16384}) {
    SCOPED_TRACE(width);
    RunResult result =
        run_zendril_export(no_stations(), {"-f", "svg", "--width", std::to_string(width)});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(attribute_after(result.out, "<svg", "width"), std::to_string(width));
  }
  for (const char* width : {"15", "16385"}) {
    SCOPED_TRACE(width);
    RunResult result = run_zendril_export(no_stations(), {"-f", "html", "--width", width});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              export_printed(std::string("zendril-export: --width takes a whole number of "
                                         "pixels from 16 to 16384, not '") +
                             width + "'\nTry 'zendril-export --help'.\n"));
  }
}

TEST(MapExport, PastAMillionStationsNothingIsWrittenAndMemoryStaysBounded) {
  // One chain of 1,000,100 VORs, 44 megabytes: each record is a station
  // once, however many channels reach it.
  // Laid straight into an image grown once: the test's own pages count
  // toward a child's peak (they are its pages until the exec), and under
  // AddressSanitizer outgrown buffers stay resident in its quarantine.
  SceneryImage many;
  const Bytes record = vor(4000000, -3000000, "MANY STATIONS");
  index_entry(many, 0, 2000 - 0x80);
  many.bytes.resize(2000 + 1000100 * record.size(), 0);
  for (size_t i = 0; i < 1000100; ++i)
    std::copy(record.begin(), record.end(),
              many.bytes.begin() + static_cast<std::ptrdiff_t>(2000 + i * record.size()));
  // The chain runs on over the NDB stretch, whose bytes give NDBs of their own.
  const std::regex message(export_printed(
      "zendril-export: too many stations for a map \\((\\d+)\\); narrow it with --box\n"));
  for (const char* format : {"svg", "html"}) {
    SCOPED_TRACE(format);
    RunResult result = run_zendril_export(many, {"-f", format});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    std::smatch count;
    ASSERT_TRUE(std::regex_match(result.err, count, message)) << result.err;
    EXPECT_GT(std::stol(count[1]), 1000000);
  }
  // With -o, a file already there is left as it was, and no other file.
  RunOptions keep;
  std::string left;
  keep.before_run = [](const std::string& dir) { std::ofstream(dir + "/map.svg") << "old map\n"; };
  keep.after_run = [&left](const std::string& dir) {
    left = file_bytes(dir + "/map.svg");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 2u) << "world3.bgl and map.svg only";
  };
  RunResult result = run_zendril_export(many, {"-f", "svg", "-o", "map.svg"}, keep);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(left, "old map\n");
  // A million kept stations, about 50 bytes each, and no more (under wine
  // the child's peak is wine's).
  if (export_under_wine()) return;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, 128 * 1024) << "KiB at the peak of the largest run";
}

TEST(MapExport, TheBoxOfTheStationsWithoutOne) {
  // Two VORs either side of the 180th meridian: the view crosses it rather
  // than span the globe.
  SceneryImage image;
  chain(image, 0, 2000, {vor(-917000, 8370000, "EAS  EAST"), separator()});
  chain(image, 1, 2100, {vor(-900000, -8360000, "WES  WEST"), separator()});
  RunResult result = run_zendril_export(image, {"-f", "svg"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_GT(std::stod(attribute_after(result.out, "<svg id=\"map\"", "data-west")), 170);
  EXPECT_LT(std::stod(attribute_after(result.out, "<svg id=\"map\"", "data-east")), -170);
  // Both drawn inside it, the east one (west of 180) at the left.
  const double x_east = std::stod(attribute_after(result.out, "<use xlink:href=\"#vor\"", "x"));
  const double x_west = std::stod(
      attribute_after(result.out.substr(result.out.find("data-ident=\"EAS\"")), "<use", "x"));
  EXPECT_GT(x_east, 0);
  EXPECT_LT(x_east, x_west);
  EXPECT_LT(x_west, 1200);
}

TEST(MapExport, TheViewRoundTheStationsStaysOnTheGlobeAtEitherPole) {
  // A station half a degree from a pole lies beyond Mercator's limit: it is
  // drawn polar stereographic at its place, in a view round the pole of the
  // 2 degrees of margin, a square with the pole in its middle. Stations
  // near both poles are drawn in Mercator at its edges, never in a view
  // without height (whose places would be no numbers).
  constexpr double RADIANS = 3.14159265358979323846 / 180;
  for (const double latitude : {-89.5, 89.5}) {
    SCOPED_TRACE(latitude);
    SceneryImage image;
    chain(image, 0, 2000,
          {vor(raw_latitude(latitude), raw_longitude(10), "POL  POLE"), separator()});
    RunResult result = run_zendril_export(image, {"-f", "svg"});
    ASSERT_EQ(result.status, 0) << result.err;
    const double south = std::stod(attribute_after(result.out, "<svg id=\"map\"", "data-south"));
    const double north = std::stod(attribute_after(result.out, "<svg id=\"map\"", "data-north"));
    EXPECT_NEAR(south, latitude < 0 ? -90 : 87.5, 1e-4);
    EXPECT_NEAR(north, latitude < 0 ? -87.5 : 90, 1e-4);
    const double height = std::stod(attribute_after(result.out, "<svg id=\"map\"", "height"));
    EXPECT_EQ(height, 1200);
    // Half a degree from the pole at 10 degrees east, of a disc 2.5
    // degrees round it 600 pixels in radius; north of the pole 10 degrees
    // is down and to the right of it, south up and to the right.
    const double x = std::stod(attribute_after(result.out, "<use xlink:href=\"#vor\"", "x"));
    const double y = std::stod(attribute_after(result.out, "<use xlink:href=\"#vor\"", "y"));
    const double radius = 600 * std::tan(0.25 * RADIANS) / std::tan(1.25 * RADIANS);
    EXPECT_NEAR(x, 600 + radius * std::sin(10 * RADIANS), 0.01);
    EXPECT_NEAR(y, 600 + (latitude < 0 ? -1 : 1) * radius * std::cos(10 * RADIANS), 0.01);
  }
  SceneryImage both;
  chain(both, 0, 2000,
        {vor(raw_latitude(89.5), raw_longitude(10), "NPO  NORTH"),
         vor(raw_latitude(-89.5), raw_longitude(10), "SPO  SOUTH"), separator()});
  RunResult result = run_zendril_export(both, {"-f", "svg"});
  ASSERT_EQ(result.status, 0) << result.err;
  const double height = std::stod(attribute_after(result.out, "<svg id=\"map\"", "height"));
  const size_t south_pole = result.out.find("data-ident=\"SPO\"");
  ASSERT_NE(south_pole, std::string::npos);
  const double north_y = std::stod(attribute_after(result.out, "<use xlink:href=\"#vor\"", "y"));
  const double south_y = std::stod(attribute_after(
      result.out.substr(0, south_pole).substr(result.out.rfind("<use", south_pole)), "<use", "y"));
  EXPECT_GT(height, 1);
  EXPECT_NEAR(north_y, 0, 0.01);
  EXPECT_NEAR(south_y, height, 0.01);
}

// The idents the map's labels show, in the order drawn.
std::vector<std::string> label_texts(const std::string& svg) {
  std::vector<std::string> texts;
  const size_t group = svg.find("<g id=\"labels\"");
  if (group == std::string::npos) return texts;
  const size_t end = svg.find("</g>", group);
  for (size_t at = svg.find("<text", group); at < end; at = svg.find("<text", at + 1)) {
    const size_t from = svg.find('>', at) + 1;
    texts.push_back(svg.substr(from, svg.find("</text>", from) - from));
  }
  return texts;
}

// The degree labels: each text's words and its x and y.
struct DegreeText {
  std::string words;
  double x;
  double y;
};
std::vector<DegreeText> degree_texts(const std::string& svg) {
  std::vector<DegreeText> texts;
  const size_t group = svg.find("<g id=\"degrees\"");
  if (group == std::string::npos) return texts;
  const size_t end = svg.find("</g>", group);
  for (size_t at = svg.find("<text", group); at < end; at = svg.find("<text", at + 1)) {
    const size_t close = svg.find('>', at);
    const std::string tag = svg.substr(at, close - at);
    const auto number = [&](std::string_view name) {
      const size_t from = tag.find(name);
      return from == std::string::npos ? -1.0 : std::stod(tag.substr(from + name.size()));
    };
    texts.push_back({svg.substr(close + 1, svg.find("</text>", close) - close - 1), number(" x=\""),
                     number(" y=\"")});
  }
  return texts;
}

TEST(MapExport, DegreeLabelsMoveAlongTheirLinesClearOfASymbol) {
  // 1200 by 201 pixels for 120 by 20 degrees: the meridians' labels at the
  // foot (y 197), the parallels' at the left (x 3). A VOR on 10 E just
  // above the foot lies under 10 E's label, which moves up its meridian;
  // one just right of the left edge under the equator's, which moves right
  // along it. Both stay whole; the other labels keep their places.
  SceneryImage image;
  chain(image, 0, 2000,
        {vor(raw_latitude(-9.6), raw_longitude(10), "FOO FOOT"),
         vor(raw_latitude(0.2), raw_longitude(1.5), "EQU EQUATOR"), separator()});
  const RunResult result = run_zendril_export(image, {"-f", "svg", "--box", "-10,10,0,120"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(count_of(result.out, "<use xlink:href=\"#vor\""), 2u);
  const std::vector<DegreeText> texts = degree_texts(result.out);
  bool foot = false, equator = false;
  for (const DegreeText& text : texts) {
    SCOPED_TRACE(text.words);
    if (text.words ==
        "10\xC2\xB0"
        "E") {
      foot = true;
      EXPECT_EQ(text.x, 100);
      EXPECT_LT(text.y, 197 - 6);  // above the symbol's square
    } else if (text.words == "0\xC2\xB0") {
      equator = true;
      EXPECT_GT(text.x, 3 + 6);
      EXPECT_EQ(text.y, 98.5);
    } else if (text.words.back() == 'E') {
      EXPECT_EQ(text.y, 197);
    } else {
      EXPECT_EQ(text.x, 3);
    }
  }
  EXPECT_TRUE(foot && equator);
}

TEST(MapExport, EveryStationWithRoomIsLabelledHoweverMany) {
  // A grid of VORs far enough apart for every label to find a place: no
  // count of stations turns the labels off (once it was 300).
  const auto grid = [](int count) {
    std::vector<Bytes> records;
    for (int i = 0; i < count; ++i) {
      char ident[12];
      std::snprintf(ident, sizeof ident, "%03d", i);
      records.push_back(
          vor(raw_latitude(-60 + 8 * (i / 20)), raw_longitude(-150 + 15 * (i % 20)), ident));
    }
    records.push_back(separator());
    SceneryImage image;
    index_entry(image, 0, 2000 - 0x80);
    Bytes chain_bytes;
    for (const Bytes& record : records)
      chain_bytes.insert(chain_bytes.end(), record.begin(), record.end());
    place(image, 2000, chain_bytes);
    return image;
  };
  for (const int count : {300, 301}) {
    RunResult result = run_zendril_export(grid(count), {"-f", "svg"});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(count_of(result.out, "<use xlink:href=\"#vor\""), static_cast<size_t>(count));
    const std::vector<std::string> labels = label_texts(result.out);
    ASSERT_EQ(labels.size(), static_cast<size_t>(count));
    EXPECT_EQ(labels.front(), "000");
  }
}

TEST(MapExport, TwoStationsCloserThanTheSymbolSpacingGiveOneClusterOfTwo) {
  // The boundary that took the 300 cap's place: two VORs SYMBOL_SPACING
  // (11) pixels apart on the map, or a little more, both get a symbol and
  // a label; closer, and one cluster's mark counts them both. 1200 pixels
  // for 120 degrees: ten a degree.
  const auto pair = [](double apart_degrees) {
    SceneryImage image;
    chain(image, 0, 2000,
          {vor(raw_latitude(0), raw_longitude(50), "AAA FIRST"),
           vor(raw_latitude(0), raw_longitude(50 + apart_degrees), "BBB SECOND"), separator()});
    return run_zendril_export(image, {"-f", "svg", "--box", "-10,10,0,120"});
  };
  const RunResult apart = pair(1.12);
  ASSERT_EQ(apart.status, 0) << apart.err;
  EXPECT_EQ(count_of(apart.out, "<use xlink:href=\"#vor\""), 2u);
  EXPECT_EQ(label_texts(apart.out), (std::vector<std::string>{"AAA", "BBB"}));
  const RunResult close = pair(1.08);
  ASSERT_EQ(close.status, 0) << close.err;
  // Nearer than the spacing: one cluster of two, counted, which names one
  // of them in no label.
  EXPECT_EQ(count_of(close.out, "<use xlink:href=\"#vor\""), 0u);
  EXPECT_EQ(count_of(close.out, "<use xlink:href=\"#vor-lead\""), 1u);
  EXPECT_EQ(count_of(close.out, "<use xlink:href=\"#vor-in\""), 1u);
  EXPECT_EQ(count_of(close.out, "<g data-cluster=\"2\"><use xlink:href=\"#vor-cluster\""), 1u);
  EXPECT_NE(close.out.find("<title>2 stations: AAA BBB</title>"), std::string::npos);
  EXPECT_EQ(label_texts(close.out), std::vector<std::string>{});
}

}  // namespace
