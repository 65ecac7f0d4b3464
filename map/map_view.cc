#include "map_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double MARGIN_SHARE = 0.05;
constexpr double MARGIN_DEGREES = 2.0;
constexpr double TURN = 360.0;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double margin(double span) { return std::max(MARGIN_DEGREES, MARGIN_SHARE * span); }

}  // namespace

double longitude_span(const GeoBox& box) {
  return box.west <= box.east ? box.east - box.west : box.east - box.west + TURN;
}

MapView make_view(const GeoBox& box, int width) {
  MapView view;
  view.box = box;
  view.west = box.west;
  view.east = box.west + longitude_span(box);
  view.south = box.south;
  view.north = box.north;
  view.width = width;
  const double middle = (view.south + view.north) / 2.0;
  const double across = (view.east - view.west) * std::cos(radians(middle));
  const double height = std::round((view.north - view.south) / across * view.width);
  view.height = std::isfinite(height) ? std::max(1.0, height) : 1.0;
  return view;
}

GeoBox stations_box(std::vector<double>& longitudes, double south_most, double north_most) {
  GeoBox box;
  if (longitudes.empty()) return box;
  const double lat_margin = margin(north_most - south_most);
  box.south = std::max(-90.0, south_most - lat_margin);
  box.north = std::min(90.0, north_most + lat_margin);

  // The narrowest arc holding every longitude leaves out the widest gap
  // between neighbours round the circle.
  std::sort(longitudes.begin(), longitudes.end());
  double gap = longitudes.front() + TURN - longitudes.back();
  double west = longitudes.front();
  for (size_t i = 1; i < longitudes.size(); ++i) {
    const double between = longitudes[i] - longitudes[i - 1];
    if (between > gap) {
      gap = between;
      west = longitudes[i];
    }
  }
  const double span = TURN - gap;
  const double lon_margin = margin(span);
  if (span + 2 * lon_margin >= TURN) return GeoBox{box.south, box.north, -180, 180};
  west -= lon_margin;
  if (west < -180) west += TURN;
  if (west >= 180) west -= TURN;
  double east = west + span + 2 * lon_margin;
  if (east > 180) east -= TURN;
  box.west = west;
  box.east = east;
  return box;
}

double view_longitude(const MapView& view, double longitude) {
  double best = longitude;
  double best_distance = HUGE_VAL;
  const double centre = (view.west + view.east) / 2.0;
  for (const double turns : {0.0, 1.0, -1.0, 2.0}) {
    const double candidate = longitude + turns * TURN;
    if (candidate >= view.west && candidate <= view.east) return candidate;
    const double distance = std::fabs(candidate - centre);
    if (distance < best_distance) best_distance = distance, best = candidate;
  }
  return best;
}

double map_x(const MapView& view, double longitude) {
  return (view_longitude(view, longitude) - view.west) / (view.east - view.west) * view.width;
}

double map_y(const MapView& view, double latitude) {
  return (view.north - latitude) / (view.north - view.south) * view.height;
}

int graticule_step(double span_degrees) {
  for (const int step : GRATICULE_STEPS) {
    if (span_degrees * 60 / step <= MOST_GRATICULE_LINES) return step;
  }
  return GRATICULE_STEPS[std::size(GRATICULE_STEPS) - 1];
}
