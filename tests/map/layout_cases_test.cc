// The map's layout against the table of cases that Node runs the page's
// script against too (tests/map/layout_cases.js): where both give the
// table's answers, the SVG and the page lay their maps out alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decimal_texts.h"
#include "json_value.h"
#include "label_layout.h"
#include "map_text.h"
#include "map_view.h"
#include "navaid_texts.h"

namespace {

const JsonValue& cases() {
  static const JsonValue table = read_json_file(ZENDRIL_LAYOUT_CASES);
  return table;
}

// The table's rules are the constants the writer puts into the page.
TEST(LayoutCases, TheRulesAreTheWritersConstants) {
  const JsonValue& rules = cases()["rules"];
  EXPECT_EQ(rules["symbolSpacing"].as_number(), SYMBOL_SPACING);
  EXPECT_EQ(rules["symbolHalf"].as_number(), SYMBOL_HALF);
  EXPECT_EQ(rules["labelGap"].as_number(), LABEL_GAP);
  EXPECT_EQ(rules["labelPad"].as_number(), LABEL_PAD);
  EXPECT_EQ(rules["labelHeight"].as_number(), LABEL_ASCENT + LABEL_DESCENT);
  ASSERT_EQ(rules["labelPlaces"].size(), static_cast<size_t>(LABEL_PLACE_COUNT));
  for (size_t p = 0; p < std::size(LABEL_PLACES); ++p) {
    EXPECT_EQ(rules["labelPlaces"][p][0].as_int(), LABEL_PLACES[p].across);
    EXPECT_EQ(rules["labelPlaces"][p][1].as_int(), LABEL_PLACES[p].down);
  }
  ASSERT_EQ(rules["graticuleSteps"].size(), std::size(GRATICULE_STEPS));
  for (size_t s = 0; s < std::size(GRATICULE_STEPS); ++s) {
    EXPECT_EQ(rules["graticuleSteps"][s].as_int(), GRATICULE_STEPS[s]);
  }
  EXPECT_EQ(rules["mostLines"].as_int(), MOST_GRATICULE_LINES);
  EXPECT_EQ(rules["meridianSpacing"].as_number(), MERIDIAN_SPACING);
  EXPECT_EQ(rules["degreeSlideStep"].as_number(), DEGREE_SLIDE_STEP);
  EXPECT_EQ(rules["degreeSlideSteps"].as_int(), DEGREE_SLIDE_STEPS);
}

TEST(LayoutCases, StationsLandWhereTheTableSays) {
  for (const JsonValue& c : cases()["views"].items) {
    SCOPED_TRACE(c["about"].as_string());
    const JsonValue& box = c["box"];
    const MapView view = make_view(
        GeoBox{box[0].as_number(), box[1].as_number(), box[2].as_number(), box[3].as_number()},
        c["width"].as_int());
    EXPECT_EQ(view.height, c["height"].as_number());
    for (const JsonValue& station : c["stations"].items) {
      const int32_t latitude_raw = station["raw"][0].as_int();
      const int32_t longitude_raw = station["raw"][1].as_int();
      // The export's degrees, which the page reads back.
      char text[DEGREES_TEXT_ROOM];
      EXPECT_EQ(std::string(text, put_latitude_degrees(text, latitude_raw)),
                station["degrees"][0].as_string());
      EXPECT_EQ(std::string(text, put_longitude_degrees(text, longitude_raw)),
                station["degrees"][1].as_string());
      // The station's degrees as the export decodes them.
      const double latitude = latitude_raw / LATITUDE_DIVISOR * LATITUDE_SPAN;
      const double longitude = longitude_raw / LONGITUDE_DIVISOR * LONGITUDE_SPAN;
      const ViewPoint point = view_point(view, longitude, latitude);
      EXPECT_EQ(point.x, station["place"][0].as_number()) << longitude;
      EXPECT_EQ(point.y, station["place"][1].as_number()) << latitude;
      if (view.projection == Projection::MERCATOR) {
        EXPECT_EQ(map_x(view, longitude), point.x);
        EXPECT_EQ(map_y(view, latitude), point.y);
      }
    }
  }
}

TEST(LayoutCases, GraticuleLinesAndTheirTexts) {
  for (const JsonValue& c : cases()["graticule"].items) {
    const double first = c["first"].as_number();
    const double last = c["last"].as_number();
    EXPECT_EQ(graticule_step(last - first), c["step"].as_int()) << first << " " << last;
    std::vector<int64_t> expected;
    for (const JsonValue& line : c["lines"].items) expected.push_back(line.as_int());
    EXPECT_EQ(graticule_lines(first, last), expected) << first << " " << last;
  }
  for (const JsonValue& c : cases()["meridianStart"].items) {
    EXPECT_EQ(meridian_start(c[0].as_int(), static_cast<int>(c[1].as_int()), c[2].as_number()),
              c[3].as_number())
        << c[0].as_int() << " " << c[1].as_int();
  }
  for (const JsonValue& c : cases()["latitudeLines"].items) {
    std::string text;
    append_latitude_line(text, c[0].as_int());
    EXPECT_EQ(text, c[1].as_string());
  }
  for (const JsonValue& c : cases()["longitudeLines"].items) {
    std::string text;
    append_longitude_line(text, c[0].as_int());
    EXPECT_EQ(text, c[1].as_string());
  }
}

TEST(LayoutCases, NearerThanInExactArithmetic) {
  for (const JsonValue& c : cases()["nearer"].items) {
    EXPECT_EQ(nearer_than(c[0].as_number(), c[1].as_number(), c[2].as_number()), c[3].as_bool())
        << c[0].as_number() << " " << c[1].as_number() << " " << c[2].as_number();
  }
}

TEST(LayoutCases, Thinning) {
  for (const JsonValue& c : cases()["thinning"].items) {
    SCOPED_TRACE(c["about"].as_string());
    std::vector<MapPoint> points;
    for (const JsonValue& p : c["points"].items) {
      points.push_back({p[0].as_number(), p[1].as_number()});
    }
    std::vector<uint8_t> whole;
    for (const JsonValue& w : c["whole"].items) whole.push_back(static_cast<uint8_t>(w.as_int()));
    std::vector<int> crowd;
    for (const JsonValue& n : c["crowd"].items) crowd.push_back(n.as_int());
    std::vector<int32_t> lead;
    for (const JsonValue& n : c["lead"].items) lead.push_back(n.as_int());
    const Thinning thinning = thin_symbols(points);
    EXPECT_EQ(thinning.whole, whole);
    EXPECT_EQ(thinning.crowd, crowd);
    EXPECT_EQ(thinning.lead, lead);
  }
}

TEST(LayoutCases, LabelPlaces) {
  for (const JsonValue& c : cases()["labels"].items) {
    SCOPED_TRACE(c["about"].as_string());
    std::vector<LabelSpot> spots;
    for (const JsonValue& s : c["spots"].items) {
      const double height = s.items.size() > 3 ? s[3].as_number() : 0;
      const double short_width = s.items.size() > 4 ? s[4].as_number() : 0;
      spots.push_back({s[0].as_number(), s[1].as_number(), s[2].as_number(), height, short_width});
    }
    std::vector<LabelBox> obstacles;
    for (const JsonValue& o : c["obstacles"].items) {
      obstacles.push_back({o[0].as_number(), o[1].as_number(), o[2].as_number(), o[3].as_number()});
    }
    std::vector<int> places;
    for (const JsonValue& p : c["places"].items) places.push_back(p.as_int());
    EXPECT_EQ(place_labels(spots, obstacles, c["width"].as_number(), c["height"].as_number()),
              places);
  }
}

LabelBox box_of(const JsonValue& b) {
  return {b[0].as_number(), b[1].as_number(), b[2].as_number(), b[3].as_number()};
}

TEST(LayoutCases, DegreeLabelsMoveClearOfTheSymbols) {
  for (const JsonValue& c : cases()["degreeLabels"].items) {
    SCOPED_TRACE(c["about"].as_string());
    std::vector<DegreeSpot> labels;
    for (const JsonValue& l : c["labels"].items)
      labels.push_back({box_of(l), l[4].as_number(), l[5].as_number()});
    std::vector<LabelBox> obstacles;
    for (const JsonValue& o : c["obstacles"].items) obstacles.push_back(box_of(o));
    std::vector<int> steps;
    for (const JsonValue& n : c["steps"].items) steps.push_back(n.as_int());
    EXPECT_EQ(
        clear_degree_labels(labels, obstacles, c["width"].as_number(), c["height"].as_number()),
        steps);
  }
}

TEST(LayoutCases, MarksGiveWayToDegreeLabelsLeftCovered) {
  for (const JsonValue& c : cases()["giveWay"].items) {
    SCOPED_TRACE(c["about"].as_string());
    std::vector<MapPoint> marks;
    for (const JsonValue& m : c["marks"].items)
      marks.push_back({m[0].as_number(), m[1].as_number()});
    std::vector<LabelBox> covered;
    for (const JsonValue& b : c["covered"].items) covered.push_back(box_of(b));
    std::vector<int32_t> into;
    for (const JsonValue& n : c["into"].items) into.push_back(n.as_int());
    EXPECT_EQ(give_way(marks, covered), into);
  }
}

}  // namespace
