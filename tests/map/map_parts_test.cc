// The parts of the maps in-process: the view and its projection, the land
// outlines and their clipping, the label places, the station store with its
// limit, the texts, and the options a map refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "label_layout.h"
#include "land_drawing.h"
#include "map_stations.h"
#include "map_text.h"
#include "map_view.h"
#include "map_writer.h"

namespace {

// --- texts -----------------------------------------------------------------

std::string number(double value, int decimals) {
  std::string out;
  append_number(out, value, decimals);
  return out;
}

TEST(MapText, NumbersAreShortAndNeverNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {612.3456, 2, "612.35"}, {612.3, 2, "612.3"}, {612.0, 2, "612"},
      {-0.001, 2, "0"},        {-0.0, 2, "0"},      {-12.5, 2, "-12.5"},
      {0.004, 2, "0"},         {1e6, 2, "1000000"}, {41.890333, 6, "41.890333"},
      {-88.35, 6, "-88.35"},   {180.0, 6, "180"},
  };
  for (const Case& c : cases) EXPECT_EQ(number(c.value, c.decimals), c.text) << c.value;
}

// The integer ways of the map's numbers against the library's: rounding
// against std::llround, numbers against the exact decimal of std::to_chars.
TEST(MapText, IntegerRoundingAndNumbersAgreeWithTheLibrary) {
  std::mt19937_64 random(24);
  std::vector<double> values = {0.5,
                                -0.5,
                                1.5,
                                -1.5,
                                2.5,
                                -2.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                4503599627370495.5,
                                4503599627370497.0,
                                4611686018427387904.0,
                                -4611686018427387904.0,
                                1e300,
                                -1e300,
                                0.0,
                                -0.0};
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  std::uniform_int_distribution<int> halves(-2000000, 2000000);
  for (int i = 0; i < 200000; ++i) {
    values.push_back(wide(random));
    values.push_back(halves(random) / 2.0);    // ties
    values.push_back(halves(random) / 200.0);  // ties of hundredths, as doubles hold them
  }
  for (const double value : values) {
    ASSERT_EQ(rounded(value), std::llround(value)) << value;
    for (int decimals = 0; decimals <= 6; ++decimals) {
      char exact[400];
      const auto result =
          std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, decimals);
      std::string_view text(exact, static_cast<size_t>(result.ptr - exact));
      if (text.find('.') != std::string_view::npos) {
        while (text.back() == '0') text.remove_suffix(1);
        if (text.back() == '.') text.remove_suffix(1);
      }
      if (text == "-0") text = "0";
      if (text.size() > 60) continue;  // beyond what a map shows
      ASSERT_EQ(number(value, decimals), text) << value << " to " << decimals;
    }
  }
}

// The outlines' rounding of values within 32 bits, where it matters most:
// at and beside every kind of half, at the edges of binades, and at random.
TEST(MapText, ThirtyTwoBitRoundingAgreesWithTheLibrary) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                2147483647.0,
                                -2147483647.0,
                                2147483646.5,
                                -2147483646.5};
  const auto beside = [&](double value) {
    values.push_back(value);
    values.push_back(std::nextafter(value, HUGE_VAL));
    values.push_back(std::nextafter(value, -HUGE_VAL));
  };
  for (int power = -60; power < 31; ++power) {
    const double edge = std::ldexp(1.0, power);
    for (const double value : {edge, edge - 0.5, edge + 0.5}) {
      beside(value);
      beside(-value);
    }
  }
  std::mt19937_64 random(32);
  std::uniform_int_distribution<int64_t> halves(-4294967290, 4294967290);
  std::uniform_real_distribution<double> wide(-2.1e9, 2.1e9);
  std::uniform_real_distribution<double> near(-40.0, 40.0);
  for (int i = 0; i < 300000; ++i) {
    beside(static_cast<double>(halves(random)) / 2.0);
    values.push_back(wide(random));
    values.push_back(near(random));
  }
  for (const double value : values) {
    ASSERT_EQ(rounded_32(value), std::llround(value)) << std::hexfloat << value;
  }
}

TEST(MapText, CountsHaveThousandsSeparators) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {5855, "5,855"}, {1950000, "1,950,000"}};
  for (const auto& [count, text] : cases) {
    std::string out;
    append_count(out, count);
    EXPECT_EQ(out, text);
  }
}

TEST(MapText, PositionsInDegreesAndMinutes) {
  struct Case {
    double latitude, longitude;
    const char* text;
  };
  const Case cases[] = {
      // DPA: 41 53.42N 88 21.01W in the report.
      {41.890333, -88.350167, "41°53.42′N 88°21.01′W"},
      {0, 0, "0°00.00′ 0°00.00′"},
      {-33.5, 151.25, "33°30.00′S 151°15.00′E"},
      // 59.9999 minutes round up into the next degree.
      {10.9999999, -0.9999999, "11°00.00′N 1°00.00′W"},
      {90, 180, "90°00.00′N 180°00.00′E"},
      // Past 180 degrees (a view across the 180th meridian) is west again.
      {-16.5, 180.5, "16°30.00′S 179°30.00′W"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_latitude_dm(out, c.latitude);
    out += ' ';
    append_longitude_dm(out, c.longitude);
    EXPECT_EQ(out, c.text);
  }
}

// Positions over the globe and past it, and the ties of their hundredths
// of a minute, against printf of what llround makes of them.
TEST(MapText, PositionsAgreeWithPrintfOfTheRoundedMinutes) {
  std::mt19937_64 random(26);
  std::uniform_real_distribution<double> anywhere(-200, 200);
  std::uniform_int_distribution<int> hundredths(-1200000, 1200000);
  std::vector<double> values = {0.0, -0.0, 90, -90, 180, -180, 179.99999, 1e-9, -1e-9};
  for (int i = 0; i < 300000; ++i) {
    values.push_back(anywhere(random));
    values.push_back(hundredths(random) / 6000.0);
    values.push_back((hundredths(random) + 0.5) / 6000.0);
  }
  for (const double value : values) {
    for (const bool latitude : {true, false}) {
      double shown = value;
      if (!latitude) {
        while (shown > 180.0) shown -= 360.0;
        while (shown < -180.0) shown += 360.0;
      }
      const long long total = std::llround(std::fabs(shown) * 60.0 * 100.0);
      char expected[64];
      std::snprintf(expected, sizeof expected, "%lld\u00b0%02lld.%02lld\u2032", total / 6000,
                    total % 6000 / 100, total % 100);
      std::string text = expected;
      if (total != 0) text += shown < 0 ? (latitude ? 'S' : 'W') : (latitude ? 'N' : 'E');
      std::string out;
      if (latitude) {
        append_latitude_dm(out, value);
      } else {
        append_longitude_dm(out, value);
      }
      ASSERT_EQ(out, text) << value;
    }
  }
}

TEST(MapText, DegreeLabels) {
  const std::pair<double, const char*> latitudes[] = {
      {30, "30°N"}, {-60, "60°S"}, {0, "0°"}, {41.5, "41.5°N"}};
  for (const auto& [value, text] : latitudes) {
    std::string out;
    append_latitude_label(out, value);
    EXPECT_EQ(out, text);
  }
  const std::pair<int64_t, const char*> meridians[] = {
      {-90 * 60, "90°W"}, {180 * 60, "180°"},          {-180 * 60, "180°"}, {190 * 60, "170°W"},
      {0, "0°"},          {-(87 * 60 + 5), "87°05′W"}, {30, "0°30′E"}};
  for (const auto& [minutes, text] : meridians) {
    std::string out;
    append_longitude_line(out, minutes);
    EXPECT_EQ(out, text);
  }
  const std::pair<int64_t, const char*> parallels[] = {
      {41 * 60 + 30, "41°30′N"}, {-(89 * 60 + 55), "89°55′S"}, {0, "0°"}, {60 * 60, "60°N"}};
  for (const auto& [minutes, text] : parallels) {
    std::string out;
    append_latitude_line(out, minutes);
    EXPECT_EQ(out, text);
  }
  std::string bounds;
  append_longitude_bound(bounds, -180);
  bounds += ' ';
  append_longitude_bound(bounds, 180);
  EXPECT_EQ(bounds, "180°W 180°E");
}

// --- the view ----------------------------------------------------------------

TEST(MapView, TheWorldIsWebMercatorCutAtItsLimit) {
  const MapView view = make_view(GeoBox{}, 1200);
  EXPECT_EQ(view.width, 1200);
  EXPECT_EQ(view.height, 1200);  // as high as wide, from 85.05 S to 85.05 N
  EXPECT_DOUBLE_EQ(view.north, MERCATOR_LIMIT);
  EXPECT_DOUBLE_EQ(view.south, -MERCATOR_LIMIT);
  EXPECT_DOUBLE_EQ(map_x(view, -180), 0);
  EXPECT_DOUBLE_EQ(map_x(view, 180), 1200);  // the east edge, not the west one
  EXPECT_DOUBLE_EQ(map_x(view, 0), 600);
  EXPECT_NEAR(map_y(view, 0), 600, 1e-9);
  EXPECT_DOUBLE_EQ(map_y(view, 90), 0);  // beyond the limit: at the edge
  EXPECT_DOUBLE_EQ(map_y(view, -90), 1200);
}

TEST(MapView, TheOrdinateIsMercatorsAndItsInverse) {
  for (double latitude = -85; latitude <= 85; latitude += 0.5) {
    SCOPED_TRACE(latitude);
    const double exact =
        std::log(std::tan(std::numbers::pi / 4 + latitude * std::numbers::pi / 360));
    EXPECT_NEAR(mercator_y(latitude), exact, 5e-14);
    EXPECT_NEAR(mercator_latitude(mercator_y(latitude)), latitude, 1e-12);
    const MapView view = make_view(GeoBox{-60, 70, 10, 40}, 800);
    EXPECT_NEAR(view_latitude(view, map_y(view, std::clamp(latitude, -60.0, 70.0))),
                std::clamp(latitude, -60.0, 70.0), 1e-9);
  }
}

TEST(MapView, ShapesHoldAtTheMiddleOfEveryView) {
  // A degree of longitude is cos(latitude) of a degree of latitude, at the
  // middle of a view wherever it lies: Europe, 65 N, the tropics, the south.
  for (const GeoBox box : {GeoBox{35, 70, -10, 40}, GeoBox{60, 70, -30, 0}, GeoBox{0, 20, 90, 110},
                           GeoBox{-50, -30, 160, -170}, GeoBox{40, 50, -95, -85}}) {
    const MapView view = make_view(box, 1000);
    const double middle = (box.south + box.north) / 2;
    const double across = map_x(view, view.west + 0.01) - map_x(view, view.west);
    const double up = map_y(view, middle - 0.005) - map_y(view, middle + 0.005);
    // Within the height's rounding to whole pixels.
    EXPECT_NEAR(across / up / std::cos(middle * std::numbers::pi / 180), 1, 1e-3) << middle;
  }
}

TEST(MapView, WhichBoxesArePolar) {
  struct Case {
    GeoBox box;
    Projection projection;
  };
  const Case cases[] = {
      {GeoBox{}, Projection::MERCATOR},                        // the world
      {GeoBox{55, 90, -180, 180}, Projection::NORTH_POLAR},    // round the pole
      {GeoBox{86, 90, 0, 10}, Projection::NORTH_POLAR},        // wholly beyond the limit
      {GeoBox{0, 85.1, -10, 10}, Projection::NORTH_POLAR},     // from the equator
      {GeoBox{-1, 89, -10, 10}, Projection::MERCATOR},         // across it
      {GeoBox{60, 85, -10, 10}, Projection::MERCATOR},         // within the limit
      {GeoBox{-90, -60, -180, 180}, Projection::SOUTH_POLAR},  // round the south pole
      {GeoBox{-89, -70, 150, -140}, Projection::SOUTH_POLAR},  // across 180 degrees
      {GeoBox{-85.06, 0, -10, 10}, Projection::SOUTH_POLAR},   // to the equator
      {GeoBox{-85.06, 0.01, -10, 10}, Projection::MERCATOR},   // past it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(projection_of(c.box), c.projection)
        << c.box.south << " " << c.box.north << " " << c.box.west << " " << c.box.east;
  }
}

// A polar view, by an independent computation with the C library: places
// where tan, sin and cos put them, the inverse within a millionth of a
// pixel, the scale and the north as conformal maps have them.
TEST(MapView, PolarViewsAreStereographicAndConformal) {
  constexpr double RADIANS = std::numbers::pi / 180;
  const GeoBox boxes[] = {GeoBox{55, 90, -180, 180},   GeoBox{-90, -60, -180, 180},
                          GeoBox{70, 86, 10, 50},      GeoBox{60, 88, -150, 120},
                          GeoBox{-89, -70, 150, -140}, GeoBox{86, 90, 0, 10}};
  for (const GeoBox& box : boxes) {
    SCOPED_TRACE(box.south);
    const MapView view = make_view(box, 1000);
    ASSERT_NE(view.projection, Projection::MERCATOR);
    const double sign = view.projection == Projection::NORTH_POLAR ? 1 : -1;
    const double scale = plane_scale(view);
    const ViewPoint pole = pole_point(view);
    // The box's corners and middle lie on the map, the middle of its
    // outer edge on the middle of the map's foot (north) or head (south).
    const double outer = sign > 0 ? box.south : box.north;
    const ViewPoint foot = view_point(view, view.central, outer);
    EXPECT_NEAR(foot.x, 500, 1e-9);
    EXPECT_NEAR(foot.y, sign > 0 ? view.height : 0, 0.5);
    for (const double latitude : {box.south, (box.south + box.north) / 2, box.north}) {
      for (const double longitude : {view.west, view.central, view.east}) {
        const ViewPoint at = view_point(view, longitude, latitude);
        EXPECT_GE(at.x, -1e-6);
        EXPECT_LE(at.x, view.width + 1e-6);
        EXPECT_GE(at.y, -1e-6);
        EXPECT_LE(at.y, view.height + 0.5);
        const double radius = 2 * std::tan((90 - sign * latitude) * RADIANS / 2) * scale;
        const double turn = (longitude - view.central) * RADIANS;
        EXPECT_NEAR(at.x, pole.x + radius * std::sin(turn), 1e-7);
        EXPECT_NEAR(at.y, pole.y + sign * radius * std::cos(turn), 1e-7);
        if (std::fabs(latitude) > 89.999) continue;
        const ViewPosition back = view_position(view, at.x, at.y);
        EXPECT_NEAR(back.latitude, latitude, 1e-9);
        const double east = std::remainder(back.longitude - longitude, 360.0);
        EXPECT_NEAR(east, 0, 1e-9);
        // A step north and a step east meet at right angles, of equal
        // length for equal miles, what the scale says a pixel measures.
        constexpr double STEP = 1e-4;
        const double east_step = STEP / std::cos(latitude * RADIANS);
        const ViewPoint up = view_point(view, longitude, latitude + STEP / 2);
        const ViewPoint down = view_point(view, longitude, latitude - STEP / 2);
        const ViewPoint right = view_point(view, longitude + east_step / 2, latitude);
        const ViewPoint left = view_point(view, longitude - east_step / 2, latitude);
        const double ux = up.x - down.x, uy = up.y - down.y;
        const double rx = right.x - left.x, ry = right.y - left.y;
        EXPECT_NEAR((ux * rx + uy * ry) / (std::hypot(ux, uy) * std::hypot(rx, ry)), 0, 1e-5);
        EXPECT_NEAR(std::hypot(rx, ry) / std::hypot(ux, uy), 1, 1e-5);
        EXPECT_NEAR(std::hypot(ux, uy) * miles_per_pixel(view, latitude) / (STEP * 60), 1, 1e-5);
        // North is the way up the meridian, turned from the map's up.
        const double north = std::atan2(ux, -uy) / RADIANS;
        EXPECT_NEAR(std::remainder(north - north_turn(view, longitude), 360.0), 0, 1e-4);
      }
    }
  }
}

TEST(MapView, AcrossThe180thMeridianIsOnePiece) {
  const MapView view = make_view(GeoBox{-30, 10, 170, -170}, 800);
  EXPECT_DOUBLE_EQ(view.west, 170);
  EXPECT_DOUBLE_EQ(view.east, 190);
  EXPECT_DOUBLE_EQ(map_x(view, 170), 0);
  EXPECT_DOUBLE_EQ(map_x(view, 180), 400);
  EXPECT_DOUBLE_EQ(map_x(view, -180), 400);
  EXPECT_DOUBLE_EQ(map_x(view, -175), 600);
  EXPECT_DOUBLE_EQ(map_x(view, -170), 800);
}

TEST(MapView, AThinBoxIsAtLeastOnePixelHigh) {
  const MapView view = make_view(GeoBox{10, 10.0000001, -180, 180}, 1200);
  EXPECT_EQ(view.height, 1);
  EXPECT_TRUE(std::isfinite(map_y(view, 10)));
}

GeoBox box_around(std::vector<double> longitudes, double south, double north) {
  return stations_box(longitudes, south, north);
}

void expect_box(const GeoBox& box, double south, double north, double west, double east) {
  EXPECT_NEAR(box.south, south, 1e-9);
  EXPECT_NEAR(box.north, north, 1e-9);
  EXPECT_NEAR(box.west, west, 1e-9);
  EXPECT_NEAR(box.east, east, 1e-9);
}

TEST(MapView, TheBoxAroundTheStations) {
  {
    SCOPED_TRACE("no station: the world");
    expect_box(box_around({}, 90, -90), -90, 90, -180, 180);
  }
  {
    SCOPED_TRACE("one station: 2 degrees each way");
    expect_box(box_around({-88}, 41, 41), 39, 43, -90, -86);
  }
  {
    SCOPED_TRACE("a wide spread: 5% of it each way");
    expect_box(box_around({-100, -60}, 20, 60), 18, 62, -102, -58);
  }
  {
    SCOPED_TRACE("either side of 180 degrees: the short way across");
    expect_box(box_around({179, -179, 178.5}, -17, -16), -19, -14, 176.5, -177);
  }
  {
    SCOPED_TRACE("close to a pole: a polar box round it");
    expect_box(box_around({0}, 89.5, 89.5), 87.5, 90, -180, 180);
    expect_box(box_around({10}, -89.5, -89.5), -90, -87.5, -180, 180);
  }
  {
    SCOPED_TRACE("near a pole but not round it: the stations' arc");
    expect_box(box_around({10, 30}, 84, 86), 82, 88, 8, 32);
  }
  {
    SCOPED_TRACE("near both poles: Mercator, laid round its limit, where they are drawn");
    expect_box(box_around({0}, -89.5, 89.5), -90, 90, -2, 2);
    expect_box(box_around({0}, -20, 89.5), -25.475, 90, -2, 2);
  }
  {
    SCOPED_TRACE("within the limit: kept on the globe");
    expect_box(box_around({0}, 84, 85), 82, 87, -2, 2);
  }
  {
    SCOPED_TRACE("round the globe: the whole of it");
    // Every 30 degrees: the widest gap leaves 330 degrees, and the margins more.
    std::vector<double> every_30;
    for (int lon = -180; lon < 180; lon += 30) every_30.push_back(lon);
    expect_box(box_around(every_30, -50, 70), -56, 76, -180, 180);
  }
  {
    SCOPED_TRACE("two thirds of the globe: the arc that holds them, across 180 degrees");
    // Three gaps of 110 degrees and one of 30: the first wide gap is left out.
    expect_box(box_around({-170, -60, 50, 160}, -50, 70), -56, 76, -72.5, -157.5);
  }
  {
    SCOPED_TRACE("the west edge past -180 degrees crosses the meridian");
    expect_box(box_around({-179.5}, 0, 0), -2, 2, 178.5, -177.5);
  }
}

// The box's search sorts the longitudes, as spread over the globe or
// crowded in a few places, few or many.
TEST(MapView, TheLongitudesAreSortedHoweverTheyLie) {
  std::mt19937 random(27);
  std::uniform_real_distribution<double> anywhere(-180, 180);
  std::uniform_int_distribution<int> raw(-(1 << 23), 1 << 23);
  for (const size_t count :
       {size_t{1}, size_t{10}, size_t{63}, size_t{64}, size_t{1000}, size_t{20000}}) {
    for (int layout = 0; layout < 4; ++layout) {
      std::vector<double> longitudes;
      for (size_t i = 0; i < count; ++i) {
        switch (layout) {
          case 0: longitudes.push_back(anywhere(random)); break;
          case 1: longitudes.push_back(raw(random) / 8388608.0 * 180.0); break;
          case 2: longitudes.push_back(i % 2 == 0 ? 10 + anywhere(random) * 1e-9 : -170.5); break;
          default: longitudes.push_back(i % 7 == 0 ? anywhere(random) : 42.0); break;
        }
      }
      std::vector<double> expected = longitudes;
      std::sort(expected.begin(), expected.end());
      stations_box(longitudes, 0, 1);
      ASSERT_EQ(longitudes, expected) << count << " " << layout;
    }
  }
}

TEST(MapView, AHandfulOfGraticuleLinesEachWay) {
  // Degrees of span, minutes of step.
  const std::pair<double, int> cases[] = {{360, 1800}, {180, 900}, {120, 600}, {90, 600}, {60, 300},
                                          {40, 300},   {24, 120},  {10, 60},   {5, 30},   {2, 10},
                                          {1, 5},      {0.5, 5},   {0.01, 5}};
  for (const auto& [span, step] : cases) EXPECT_EQ(graticule_step(span), step) << span;
  // A box 360 degrees wide and 30 high has its latitude lines 5 degrees apart.
  EXPECT_EQ(graticule_step(30), 300);
}

// --- land ----------------------------------------------------------------------

// Whether a point lies on land by the even-odd rule over every ring, as the
// map fills them; rings may lie a turn east of -180..180.
bool on_land(const std::vector<std::vector<GeoPoint>>& rings, double latitude, double longitude) {
  bool inside = false;
  for (const auto& ring : rings) {
    for (const double turn : {0.0, 360.0}) {
      const double x = longitude + turn;
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const GeoPoint& a = ring[i];
        const GeoPoint& b = ring[j];
        if ((a.latitude > latitude) != (b.latitude > latitude) &&
            x < (b.longitude - a.longitude) * (latitude - a.latitude) / (b.latitude - a.latitude) +
                    a.longitude) {
          inside = !inside;
        }
      }
    }
  }
  return inside;
}

// Each ring of the outlines in degrees, one after another.
std::vector<std::vector<GeoPoint>> land_rings(const LandOutlines& land) {
  std::vector<std::vector<GeoPoint>> rings;
  rings.reserve(land.ring_count);
  for (size_t r = 0; r < land.ring_count; ++r) rings.push_back(land_ring(land, r));
  return rings;
}

TEST(Land, OutlinesDecodeToWhatTheyHold) {
  for (const LandOutlines* land : {&LAND_110M, &LAND_50M, &LAND_10M}) {
    const auto rings = land_rings(*land);
    ASSERT_EQ(rings.size(), land->ring_count);
    size_t points = 0;
    for (size_t r = 0; r < rings.size(); ++r) {
      ASSERT_EQ(rings[r].size(), land->ring_sizes[r]);
      points += rings[r].size();
      double west = 1e9;
      for (const GeoPoint& p : rings[r]) {
        west = std::min(west, p.longitude);
        ASSERT_LE(std::fabs(p.latitude), 90.01);
        ASSERT_LT(p.longitude, 540);
      }
      ASSERT_GE(west, -180.0);
      ASSERT_LT(west, 180.0);
      // The box drawing looks at before it decodes the ring holds it.
      const GeoBox box = land_ring_box(*land, r);
      for (const GeoPoint& p : rings[r]) {
        ASSERT_GE(p.longitude, box.west - 1e-9);
        ASSERT_LE(p.longitude, box.east + 1e-9);
        ASSERT_GE(p.latitude, box.south - 1e-9);
        ASSERT_LE(p.latitude, box.north + 1e-9);
      }
    }
    EXPECT_GT(points, land == &LAND_110M ? 4000u : 50000u);
  }
}

// Drawing takes a ring whose box lies in the view as lying in it point by
// point, unclipped: every box holds its points exactly, for every set.
TEST(Land, EveryRingBoxHoldsItsPointsExactly) {
  for (const LandOutlines* set : {&LAND_110M, &LAND_50M, &LAND_10M, &LAKES_110M, &LAKES_50M,
                                  &LAKES_10M, &BORDERS_110M, &BORDERS_50M}) {
    ASSERT_GT(set->scale_x, 0);
    ASSERT_GT(set->scale_y, 0);
    for (size_t r = 0; r < set->ring_count; ++r) {
      const GeoBox box = land_ring_box(*set, r);
      for (const GeoPoint& p : land_ring(*set, r)) {
        ASSERT_TRUE(p.longitude >= box.west && p.longitude <= box.east && p.latitude >= box.south &&
                    p.latitude <= box.north)
            << "ring " << r << " of a set at " << p.latitude << ", " << p.longitude;
      }
    }
  }
}

TEST(Land, LandAndSeaWhereTheyAre) {
  struct Place {
    const char* what;
    double latitude, longitude;
    bool land;
  };
  const Place places[] = {
      {"Kansas", 38, -98, true},
      {"the open Atlantic", 30, -40, false},
      {"Paris", 48.85, 2.35, true},
      {"central Australia", -24, 133.5, true},
      {"the Sahara", 21.5, 15.5, true},
      {"Siberia", 62.25, 101.5, true},
      {"the Caspian Sea, a hole in the land", 42, 50.5, false},
      {"the Pacific", 5, -150, false},
      {"the Southern Ocean", -60, 0, false},
      {"Antarctica", -80, 0, true},
      {"Antarctica at the pole, closed along it", -89.5, 45, true},
      {"Chukotka west of 180", 66, 179.5, true},
      {"Chukotka east of 180, the same ring", 66, -175, true},
      {"Bering Sea", 58, -178, false},
  };
  for (const LandOutlines* land : {&LAND_110M, &LAND_50M, &LAND_10M}) {
    const auto rings = land_rings(*land);
    for (const Place& place : places) {
      EXPECT_EQ(on_land(rings, place.latitude, place.longitude), place.land)
          << place.what
          << (land == &LAND_110M  ? " at 1:110m"
              : land == &LAND_50M ? " at 1:50m"
                                  : " at 1:10m");
    }
  }
}

// Natural Earth cuts land along the 180th meridian (Fiji's islands,
// Chukotka, Antarctica); a coast drawn along such a cut is none. No ring
// of any scale runs along the meridian where a map can show it: the pieces
// are one ring again, Antarctica closed along the pole beyond Mercator's
// limit (the cuts are 0.0017 degrees long and more).
TEST(Land, NoCoastRunsAlongThe180thMeridian) {
  for (const LandOutlines* set : {&LAND_110M, &LAND_50M, &LAND_10M, &LAKES_10M}) {
    const auto rings = land_rings(*set);
    for (size_t r = 0; r < rings.size(); ++r) {
      const auto& ring = rings[r];
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const GeoPoint& a = ring[j];
        const GeoPoint& b = ring[i];
        const bool on_meridian = std::fabs(std::remainder(a.longitude - 180, 360)) < 1e-9 &&
                                 std::fabs(std::remainder(b.longitude - 180, 360)) < 1e-9;
        const bool in_sight = std::min(a.latitude, b.latitude) < MERCATOR_LIMIT &&
                              std::max(a.latitude, b.latitude) > -MERCATOR_LIMIT;
        // (A step of a grid's rounding beside the meridian is no coast.)
        ASSERT_FALSE(on_meridian && in_sight && std::fabs(a.latitude - b.latitude) > 0.001)
            << "ring " << r << " of " << set->ring_count << " from " << a.latitude << " to "
            << b.latitude;
      }
    }
  }
}

// Lakes are water where they are, at every scale, and close in the map has
// the lakes a 1:10m map shows (Natural Earth's 1:50m have two in the Alps).
TEST(Land, LakesWhereTheyAre) {
  struct Place {
    const char* what;
    double latitude, longitude;
    bool lake;
    bool small;  // too small for 1:110m and 1:50m
  };
  const Place places[] = {
      {"Lake Superior", 47.6, -87.5, true, false},  {"Lake Michigan", 43.5, -87.0, true, false},
      {"Chicago", 41.88, -87.7, false, false},      {"Lake Geneva", 46.46, 6.58, true, false},
      {"Lake Constance", 47.59, 9.45, true, false}, {"Lake Neuchatel", 46.93, 6.93, true, true},
      {"Lake Maggiore", 45.97, 8.65, true, true},   {"Lake Como", 46.0, 9.26, true, true},
      {"Lake Garda", 45.54, 10.64, true, true},     {"Lake Zurich", 47.33, 8.56, true, true},
      {"Bern", 46.95, 7.45, false, false},
  };
  for (const LandOutlines* set : {&LAKES_110M, &LAKES_50M, &LAKES_10M}) {
    const auto rings = land_rings(*set);
    for (const Place& place : places) {
      if (set == &LAKES_110M && (place.small || place.longitude > 0)) continue;
      EXPECT_EQ(on_land(rings, place.latitude, place.longitude),
                place.lake && (set == &LAKES_10M || !place.small))
          << place.what
          << (set == &LAKES_110M  ? " at 1:110m"
              : set == &LAKES_50M ? " at 1:50m"
                                  : " close in");
    }
  }
}

TEST(Land, WideViewsTakeTheSmallScale) {
  EXPECT_EQ(&land_for_view(land_frame(make_view(GeoBox{}, 1200))), &LAND_110M);
  EXPECT_EQ(&land_for_view(land_frame(make_view(GeoBox{-60, 60, -60, 60}, 1200))), &LAND_110M);
  EXPECT_EQ(&land_for_view(land_frame(make_view(GeoBox{35, 60, -10, 30}, 1200))), &LAND_50M);
  // 120 degrees of longitude at 60 N are 60 wide.
  EXPECT_EQ(&land_for_view(land_frame(make_view(GeoBox{55, 65, -60, 60}, 1200))), &LAND_50M);
  // Close in, about a degree round Chicago or the Alps, and 20 degrees
  // of longitude at 70 N (under 7 wide).
  EXPECT_EQ(&land_for_view(land_frame(make_view(GeoBox{41.4, 42.4, -88.2, -86.9}, 1200))),
            &LAND_10M);
  EXPECT_EQ(&land_for_view(land_frame(make_view(GeoBox{46, 47, 7.5, 9}, 1200))), &LAND_10M);
  EXPECT_EQ(&land_for_view(land_frame(make_view(GeoBox{68, 72, 10, 30}, 1200))), &LAND_10M);
  // The lakes are switched with the land; a page that zooms in carries the
  // finer ones: the 1:50m of a wide view, those close in of a box's.
  const LandFrame world = land_frame(make_view(GeoBox{}, 1200));
  const LandFrame europe = land_frame(make_view(GeoBox{35, 60, -10, 30}, 1200));
  const LandFrame alps = land_frame(make_view(GeoBox{46, 47, 7.5, 9}, 1200));
  EXPECT_EQ(&lakes_for(world, Detail::FOR_VIEW), &LAKES_110M);
  EXPECT_EQ(&lakes_for(europe, Detail::FOR_VIEW), &LAKES_50M);
  EXPECT_EQ(&lakes_for(alps, Detail::FOR_VIEW), &LAKES_10M);
  EXPECT_EQ(&lakes_for(world, Detail::FINEST), &LAKES_50M);
  EXPECT_EQ(&lakes_for(europe, Detail::CLOSE), &LAKES_10M);
}

double area(const std::vector<GeoPoint>& ring) {
  double twice = 0;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    twice += ring[j].longitude * ring[i].latitude - ring[i].longitude * ring[j].latitude;
  return std::fabs(twice) / 2;
}

TEST(Land, ClippingKeepsWhatLiesInTheBox) {
  const std::vector<GeoPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_DOUBLE_EQ(area(clip_ring(square, 5, 20, 5, 20)), 25);
  EXPECT_DOUBLE_EQ(area(clip_ring(square, -5, 20, -5, 20)), 100);
  EXPECT_DOUBLE_EQ(area(clip_ring(square, 2, 4, 2, 4)), 4);
  EXPECT_TRUE(clip_ring(square, 20, 30, 0, 10).empty());
  // A U whose arms the box cuts apart: one ring, with the cut along the edge.
  const std::vector<GeoPoint> u = {{0, 0}, {3, 0},  {3, 8},   {7, 8},
                                   {7, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_DOUBLE_EQ(area(clip_ring(u, -1, 11, -1, 5)), 2 * 3 * 5);
}

// The points of a path in pixels, from its "M x y l dx dy ... z" data.
std::vector<std::pair<double, double>> path_points(const std::string& path) {
  std::vector<std::pair<double, double>> points;
  double x = 0, y = 0;
  bool relative = false;
  for (size_t i = 0; i < path.size();) {
    const char c = path[i];
    if (c == 'M' || c == 'l' || c == 'z') {
      relative = c == 'l';
      ++i;
      continue;
    }
    if (c == ' ') {
      ++i;
      continue;
    }
    size_t used = 0;
    const double dx = std::stod(path.substr(i), &used);
    i += used;
    while (path[i] == ' ') ++i;
    const double dy = std::stod(path.substr(i), &used);
    i += used;
    x = relative ? x + dx : dx;
    y = relative ? y + dy : dy;
    points.emplace_back(x, y);
  }
  return points;
}

TEST(Land, ThePathOfAViewAcrossThe180thMeridianHoldsBothSides) {
  // Fiji lies either side of the meridian; Chukotka too. The widest view's
  // tenths of a pixel lie beyond 32 bits, which the drawing works out
  // otherwise.
  for (const int width : {1000, 300000000}) {
    const MapView view = make_view(GeoBox{50, 72, 160, -160}, width);
    for (const auto append : {append_land_path, append_lakes_path}) {
      std::string path;
      append(path, land_frame(view), Detail::FOR_VIEW);
      // Every point of the path is on the map, give or take its cut margin.
      const auto points = path_points(path);
      for (const auto& [x, y] : points) {
        ASSERT_GE(x, -4) << width;
        ASSERT_LE(x, view.width + 4) << width;
        ASSERT_GE(y, -4) << width;
        ASSERT_LE(y, view.height + 4) << width;
      }
      EXPECT_GT(points.size(), 20u) << width;
    }
  }
}

// --- labels ----------------------------------------------------------------

TEST(Labels, NeverOverEachOtherNorASymbolNorOffTheMap) {
  // A tight cluster and a row along the right edge.
  std::vector<LabelSpot> spots;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      spots.push_back({100.0 + 14 * i, 100.0 + 11 * j, label_width("ABC")});
  for (int j = 0; j < 10; ++j) spots.push_back({398, 20.0 + 30 * j, label_width("WXYZ")});
  std::vector<LabelBox> symbols;
  for (const LabelSpot& spot : spots) {
    symbols.push_back(
        {spot.x - SYMBOL_HALF, spot.y - SYMBOL_HALF, spot.x + SYMBOL_HALF, spot.y + SYMBOL_HALF});
  }
  // A degree label where the first station's label would go.
  const LabelBox degree{106, 90, 160, 104};
  std::vector<LabelBox> obstacles = symbols;
  obstacles.push_back(degree);
  const std::vector<int> places = place_labels(spots, obstacles, 400, 400);
  ASSERT_EQ(places.size(), spots.size());
  std::vector<LabelBox> boxes;
  for (size_t i = 0; i < spots.size(); ++i) {
    if (places[i] < 0) continue;
    const LabelBox box = label_box(spots[i], LABEL_PLACES[places[i]]);
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, 400);
    EXPECT_GE(box.top, 0);
    for (const LabelBox& other : obstacles) EXPECT_FALSE(box.overlaps(other)) << i;
    for (const LabelBox& other : boxes) EXPECT_FALSE(box.overlaps(other)) << i;
    boxes.push_back(box);
  }
  EXPECT_GE(boxes.size(), 15u) << "the cluster's edges and the row get labels";
  // The edge row reads to the left of its symbols.
  EXPECT_EQ(places[36], 1);
  // A lone station's label sits to its right, clear of its symbol.
  EXPECT_EQ(place_labels({{200, 200, label_width("ABC")}}, {}, 400, 400)[0], 0);
  // Without an ident there is nothing to place.
  EXPECT_EQ(place_labels({{200, 200, 0}}, {}, 400, 400)[0], -1);
}

TEST(Labels, WidthsHoldForTheWidestFaceOfSansSerif) {
  // Chromium's and rsvg's sans-serif here is DejaVu Sans: 11 px "W" is
  // 10.9 px, "I" 3.2 px, "MMM" 28.5 px; other characters take an em.
  EXPECT_GE(label_width("W"), 10.9);
  EXPECT_GE(label_width("MMM"), 28.5);
  EXPECT_LT(label_width("I"), 4);
  EXPECT_GE(label_width("\xC3\x84"), LABEL_FONT_SIZE);
  EXPECT_EQ(label_width(""), 0);
}

TEST(Thinning, SymbolsKeepApartAndTheFirstInPriorityWins) {
  // Three stations in a row 4 px apart and one far off.
  const Thinning thinning = thin_symbols({{100, 100}, {104, 100}, {108, 100}, {300, 300}});
  EXPECT_EQ(thinning.whole, (std::vector<uint8_t>{1, 0, 0, 1}));
  EXPECT_EQ(thinning.crowd[0], 3);
  EXPECT_EQ(thinning.crowd[3], 1);
  // Exactly the spacing apart: both whole.
  const Thinning apart = thin_symbols({{0, 0}, {SYMBOL_SPACING, 0}});
  EXPECT_EQ(apart.whole, (std::vector<uint8_t>{1, 1}));
}

// The thinning and the label places as their rules say, by looking at
// every pair: what the grids of cells find must be exactly this.
int64_t spacing_cell(double coordinate) {
  return static_cast<int64_t>(std::floor(coordinate / SYMBOL_SPACING));
}

Thinning thinning_by_pairs(const std::vector<MapPoint>& points) {
  Thinning thinning;
  thinning.whole.assign(points.size(), 0);
  thinning.crowd.assign(points.size(), 0);
  for (size_t i = 0; i < points.size(); ++i) {
    const MapPoint& p = points[i];
    // The crowd: the points of the cell of p moved a cell each way, which
    // are the 3 x 3 cells about it.
    for (const int dy : {-1, 0, 1}) {
      for (const int dx : {-1, 0, 1}) {
        const int64_t column = spacing_cell(p.x + dx * SYMBOL_SPACING);
        const int64_t row = spacing_cell(p.y + dy * SYMBOL_SPACING);
        for (const MapPoint& q : points) {
          if (spacing_cell(q.x) == column && spacing_cell(q.y) == row) ++thinning.crowd[i];
        }
      }
    }
    // The nearest whole one before it within the spacing, the earliest of
    // those as near (the table of layout cases holds pairs on either side
    // of the spacing by a unit in the last place, and ties).
    int32_t lead = -1;
    for (size_t j = 0; j < i; ++j) {
      const double across = points[j].x - p.x, down = points[j].y - p.y;
      if (!thinning.whole[j] || !nearer_than(across, down, SYMBOL_SPACING)) continue;
      const auto& l = points[static_cast<size_t>(std::max(lead, 0))];
      if (lead < 0 || compare_distances(across, down, l.x - p.x, l.y - p.y) < 0)
        lead = static_cast<int32_t>(j);
    }
    thinning.whole[i] = static_cast<uint8_t>(lead < 0);
    thinning.lead.push_back(lead);
  }
  return thinning;
}

std::vector<int> places_by_pairs(const std::vector<LabelSpot>& spots,
                                 const std::vector<LabelBox>& obstacles, double width,
                                 double height) {
  std::vector<LabelBox> taken = obstacles;
  std::vector<int> chosen(spots.size(), -1);
  for (size_t i = 0; i < spots.size(); ++i) {
    if (spots[i].width <= 0) continue;
    for (int p = 0; p < LABEL_PLACE_COUNT; ++p) {
      const LabelBox box = label_box(spots[i], LABEL_PLACES[p]);
      if (box.left < 0 || box.top < 0 || box.right > width || box.bottom > height) continue;
      bool free = true;
      for (const LabelBox& other : taken) free = free && !box.overlaps(other);
      // Nearer its own station than any other.
      const auto distance = [&](const LabelSpot& s) {
        return std::array<double, 2>{std::max({box.left - s.x, 0.0, s.x - box.right}),
                                     std::max({box.top - s.y, 0.0, s.y - box.bottom})};
      };
      const auto [across, down] = distance(spots[i]);
      const double own = std::sqrt(across * across + down * down);
      for (const LabelSpot& other : spots) {
        if (other.x == spots[i].x && other.y == spots[i].y) continue;
        const auto [other_across, other_down] = distance(other);
        free = free && !nearer_than(other_across, other_down, own);
      }
      if (!free) continue;
      chosen[i] = p;
      taken.push_back(box);
      break;
    }
  }
  return chosen;
}

TEST(Thinning, TheGridFindsWhatEveryPairSays) {
  std::mt19937 random(24);
  struct Case {
    double width, height;  // of the area the points lie in
    int count;
  };
  // Crowded and sparse, in a map's area and spread so far that the grid
  // keeps only the cells that hold points; points on the cells' edges and
  // exactly the spacing apart, or a hair either side of it.
  const Case cases[] = {
      {400, 300, 600}, {1200, 600, 300}, {3000, 200000, 400}, {5e6, 5e6, 300}, {60, 60, 200}};
  for (const Case& c : cases) {
    std::uniform_real_distribution<double> x(-20, c.width), y(-20, c.height);
    std::vector<MapPoint> points;
    for (int i = 0; i < c.count; ++i) {
      const MapPoint p{x(random), y(random)};
      points.push_back(p);
      switch (i % 6) {
        case 0:
          points.push_back({std::floor(p.x / SYMBOL_SPACING) * SYMBOL_SPACING,
                            std::floor(p.y / SYMBOL_SPACING) * SYMBOL_SPACING});
          break;
        case 1: points.push_back({p.x + SYMBOL_SPACING, p.y}); break;
        case 2: {
          // 0.6 and 0.8 of the spacing across and down: the spacing apart in
          // exact arithmetic.
          const double across = 0.6 * SYMBOL_SPACING;
          const double down = 0.8 * SYMBOL_SPACING;
          points.push_back({p.x + across, p.y + down});
          points.push_back({p.x + std::nextafter(across, 0.0), p.y + down});
          points.push_back({p.x - std::nextafter(across, 20.0), p.y - down});
          break;
        }
        case 3:
          points.push_back(p);  // the same place twice
          break;
        case 4:
          // Midway between two as far either side: a tie for the nearest.
          points.push_back({p.x + 8, p.y});
          points.push_back({p.x + 16, p.y});
          break;
        default: break;
      }
    }
    std::shuffle(points.begin(), points.end(), random);
    const Thinning thinning = thin_symbols(points);
    const Thinning expected = thinning_by_pairs(points);
    ASSERT_EQ(thinning.whole, expected.whole) << c.width;
    ASSERT_EQ(thinning.crowd, expected.crowd) << c.width;
    ASSERT_EQ(thinning.lead, expected.lead) << c.width;
  }
  EXPECT_TRUE(thin_symbols({}).whole.empty());
}

TEST(Labels, TheGridFindsWhatEveryPairSays) {
  std::mt19937 random(25);
  // A map's size, one far taller than wide (the grid's cells grow), and a
  // tiny one; symbols and obstacles partly off the map.
  const double sizes[][2] = {{400, 300}, {1200, 600}, {300, 19000}, {40, 30}};
  for (const auto& size : sizes) {
    const double width = size[0], height = size[1];
    std::uniform_real_distribution<double> x(-30, width + 30), y(-30, height + 30);
    std::uniform_int_distribution<size_t> letters(0, 5);
    std::vector<LabelSpot> spots;
    std::vector<LabelBox> obstacles;
    for (int i = 0; i < 700; ++i) {
      const double px = x(random), py = y(random);
      const double half = i % 3 == 0 ? 1.6 : SYMBOL_HALF;  // small boxes too
      obstacles.push_back({px - half, py - half, px + half, py + half});
      if (i % 3 != 0) spots.push_back({px, py, label_width(std::string(letters(random), 'W'))});
    }
    // Long boxes like the degree labels, and one over the whole map.
    for (int i = 0; i < 10; ++i) {
      const double px = x(random), py = y(random);
      obstacles.push_back({px, py, px + 60, py + 12});
    }
    obstacles.push_back({-5, -5, width + 5, 2});
    ASSERT_EQ(place_labels(spots, obstacles, width, height),
              places_by_pairs(spots, obstacles, width, height))
        << width << " x " << height;
  }
}

TEST(Labels, LabelsThatOnlyMeetAtAnEdgeAreBothPlaced) {
  // A label's box is LABEL_ASCENT + LABEL_DESCENT high: the right-hand
  // labels of two stations that far apart, one above the other, meet along
  // an edge and share no pixel. Each stays at its first place, beside its
  // symbol.
  const double height = LABEL_ASCENT + LABEL_DESCENT;
  const auto placed = [](double apart) {
    const std::vector<LabelSpot> spots = {{100, 100, label_width("ABC")},
                                          {100, 100 + apart, label_width("ABC")}};
    std::vector<LabelBox> symbols;
    for (const LabelSpot& spot : spots) {
      symbols.push_back(
          {spot.x - SYMBOL_HALF, spot.y - SYMBOL_HALF, spot.x + SYMBOL_HALF, spot.y + SYMBOL_HALF});
    }
    return place_labels(spots, symbols, 400, 400);
  };
  EXPECT_EQ(placed(height), (std::vector<int>{0, 0}));
  // Any closer, and the second has to go elsewhere.
  EXPECT_NE(placed(height - 0.5)[1], 0);
}

// --- the store and its limit -------------------------------------------------

Station station_of(StationKind kind, bool ils, const char* ident, const char* name, double lat,
                   double lon) {
  Station station;
  station.kind = kind;
  station.ils = ils;
  std::snprintf(station.ident, sizeof station.ident, "%s", ident);
  std::snprintf(station.name, sizeof station.name, "%s", name);
  std::snprintf(station.frequency_text, sizeof station.frequency_text, "%s",
                kind == StationKind::VOR ? "108.40" : "352.5");
  station.ident_length = static_cast<uint8_t>(std::strlen(station.ident));
  station.name_length = static_cast<uint8_t>(std::strlen(station.name));
  station.frequency_text_length = static_cast<uint8_t>(std::strlen(station.frequency_text));
  station.latitude = lat;
  station.longitude = lon;
  station.channel = kind == StationKind::VOR ? 4 : -1;
  station.offset = 0x123456789;
  return station;
}

TEST(MapStations, KeepsWhatTheMapShows) {
  MapStations stations;
  stations.add(station_of(StationKind::VOR, false, "DPA", "DU PAGE", 41.89, -88.35));
  stations.add(station_of(StationKind::VOR, true, "", "NO IDENT", -10, 20));
  stations.add(station_of(StationKind::NDB, false, "GM", "", 42.9, -88.04));
  ASSERT_EQ(stations.kept().size(), 3u);
  EXPECT_STREQ(stations.kept()[0].ident(), "DPA");
  EXPECT_STREQ(stations.kept()[0].name(), "DU PAGE");
  EXPECT_STREQ(stations.kept()[0].frequency_text(), "108.40");
  EXPECT_STREQ(stations.kept()[1].ident(), "");
  EXPECT_STREQ(stations.kept()[1].name(), "NO IDENT");
  EXPECT_STREQ(stations.kept()[2].name(), "");
  EXPECT_STREQ(stations.kept()[2].frequency_text(), "352.5");
  EXPECT_EQ(stations.kept()[1].kind, SymbolKind::VOR_ILS);
  EXPECT_EQ(stations.kept()[0].channel, 4);
  EXPECT_EQ(stations.kept()[2].channel, -1);
  EXPECT_EQ(stations.kept()[2].offset, 0x123456789u);
  EXPECT_EQ(stations.count_of(SymbolKind::VOR), 1);
  EXPECT_EQ(stations.count_of(SymbolKind::VOR_ILS), 1);
  EXPECT_EQ(stations.count_of(SymbolKind::NDB), 1);
  EXPECT_DOUBLE_EQ(stations.south_most(), -10);
  EXPECT_DOUBLE_EQ(stations.north_most(), 42.9);
}

TEST(MapStations, TextsOfTheLongestFieldsAcrossManyBlocks) {
  // 24 characters of three UTF-8 bytes each, the most a name holds.
  std::string name;
  for (int i = 0; i < 24; ++i) name += "\xE2\x95\xAC";  // U+256C
  MapStations stations;
  for (int i = 0; i < 5000; ++i)
    stations.add(station_of(StationKind::NDB, false,
                            "\xE2\x95\xAC\xE2\x95\xAC\xE2\x95\xAC\xE2\x95\xAC", name.c_str(), 0,
                            i * 0.01));
  ASSERT_EQ(stations.kept().size(), 5000u);
  for (const MapStation& station : stations.kept()) {
    ASSERT_EQ(std::string(station.name()), name);
    ASSERT_EQ(std::strlen(station.ident()), 12u);
  }
}

TEST(MapWriter, PastAMillionStationsNothingIsWritten) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  WriterOptions options;
  auto writer = make_svg_writer(out, options);
  writer->begin();
  const Station station = station_of(StationKind::VOR, false, "MANY", "STATIONS", 1, 2);
  for (int i = 0; i < 1000001; ++i) writer->station(station);
  std::string error;
  EXPECT_FALSE(writer->end(error));
  EXPECT_EQ(error, "too many stations for a map (1000001); narrow it with --box");
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(out);
}

TEST(MapWriter, AMillionStationsAreDrawn) {
  MapStations stations;
  const Station station = station_of(StationKind::VOR, false, "MANY", "STATIONS", 1, 2);
  for (int i = 0; i < 1000000; ++i) stations.add(station);
  EXPECT_FALSE(stations.over_limit());
  EXPECT_EQ(stations.kept().size(), 1000000u);
  stations.add(station);
  EXPECT_TRUE(stations.over_limit());
  EXPECT_TRUE(stations.kept().empty()) << "nothing kept once no map can be drawn";
}

// --- options ---------------------------------------------------------------------

TEST(MapOptions, BoxesAMapCannotShow) {
  struct Case {
    GeoBox box;
    bool good;
    const char* what;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {{40, 45, -90, -80}, true, "the Great Lakes"},
      {{-90, 90, -180, 180}, true, "the world"},
      {{-30, 10, 170, -170}, true, "across the 180th meridian"},
      {{10, 10.001, 20, 20.001}, true, "small but of some size"},
      {{41, 41, -88, -87}, false, "no height"},
      {{41, 42, -88, -88}, false, "no width"},
      {{41, 42, 180, -180}, false, "no width at the 180th meridian"},
      {{41, 42, -180, -180}, false, "no width at -180"},
      {{41, 41.0000001, -88, -87}, false, "thinner than the export's millionth of a degree"},
      {{-91, 0, 0, 10}, false, "south of the south pole"},
      {{0, 10, 0, 181}, false, "east of 180"},
      {{10, 0, 0, 10}, false, "south above north"},
      {{nan, 10, 0, 10}, false, "not a number"},
  };
  for (const Case& c : cases) {
    WriterOptions options;
    options.has_box = true;
    options.box = c.box;
    std::string problem;
    EXPECT_EQ(check_map_options(options, problem), c.good) << c.what;
    EXPECT_EQ(problem.empty(), c.good) << c.what;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
  WriterOptions no_box;
  std::string problem;
  EXPECT_TRUE(check_map_options(no_box, problem));
}

}  // namespace
