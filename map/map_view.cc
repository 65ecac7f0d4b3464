#include "map_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double MARGIN_SHARE = 0.05;
constexpr double MARGIN_DEGREES = 2.0;
constexpr double TURN = 360.0;

constexpr double RADIANS = std::numbers::pi / 180.0;

double radians(double degrees) { return degrees * RADIANS; }

// Terms of the series below: enough that the first left out is below a
// unit in the last place for every latitude within the limit.
constexpr int SINE_TERMS = 13;
constexpr int LOG_TERMS = 13;

// sin x for |x| below 1.5 by its Taylor series, summed from the smallest
// term (Horner's rule).
double series_sine(double x) {
  const double square = x * x;
  double sum = 1;
  for (int k = SINE_TERMS - 1; k >= 1; --k) {
    sum = 1 - square / ((2.0 * k) * (2.0 * k + 1)) * sum;
  }
  return x * sum;
}

// cos x for |x| below 1.6 by its Taylor series, as series_sine.
double series_cosine(double x) {
  const double square = x * x;
  double sum = 1;
  for (int k = SINE_TERMS; k >= 1; --k) {
    sum = 1 - square / ((2.0 * k - 1) * (2.0 * k)) * sum;
  }
  return sum;
}

// The sine and cosine of an angle in degrees within -180..180, by the
// series on its distance from the nearer of 0 and 180 degrees (at most a
// right angle).
struct SineCosine {
  double sine;
  double cosine;
};
SineCosine degrees_sine_cosine(double degrees) {
  const double size = std::fabs(degrees);
  const bool obtuse = size > 90;
  const double angle = radians(obtuse ? 180 - size : size);
  const double sine = series_sine(angle);
  const double cosine = series_cosine(angle);
  return {degrees < 0 ? -sine : sine, obtuse ? -cosine : cosine};
}

// ln r for r > 0: halved or doubled (exactly) into [sqrt(1/2), sqrt(2)],
// then 2 atanh((r - 1) / (r + 1)) by its series.
double series_log(double r) {
  double turns = 0;
  while (r > std::numbers::sqrt2) r /= 2, ++turns;
  while (r < std::numbers::sqrt2 / 2) r *= 2, --turns;
  const double z = (r - 1) / (r + 1);
  const double square = z * z;
  double sum = 1.0 / (2 * LOG_TERMS - 1);
  for (int k = LOG_TERMS - 2; k >= 0; --k) sum = sum * square + 1.0 / (2 * k + 1);
  return turns * std::numbers::ln2 + 2 * z * sum;
}

double margin(double span) { return std::max(MARGIN_DEGREES, MARGIN_SHARE * span); }

// Sorts values: into as many buckets as values by where each lies from
// the least to the most (a step that rounds monotonically, so the buckets
// come in order), then by insertion, which moves a value only within its
// bucket. Linear for values spread over their range, as the stations are;
// a plain sort where a bucket holds many.
void sort_spread(std::vector<double>& values) {
  const size_t count = values.size();
  constexpr size_t FEW = 64;
  constexpr uint32_t MOST_IN_A_BUCKET = 16;
  if (count < FEW) {
    std::sort(values.begin(), values.end());
    return;
  }
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  const double low = *least;
  const double range = *most - low;
  if (!(range > 0) || !std::isfinite(range)) {
    std::sort(values.begin(), values.end());
    return;
  }
  const size_t last = count - 1;
  const double scale = static_cast<double>(last) / range;
  const auto bucket = [&](double value) {
    return std::min(last, static_cast<size_t>((value - low) * scale));
  };
  std::vector<uint32_t> starts(count + 1, 0);
  for (const double value : values) ++starts[bucket(value) + 1];
  uint32_t fullest = 0;
  for (size_t b = 1; b <= count; ++b) {
    fullest = std::max(fullest, starts[b]);
    starts[b] += starts[b - 1];
  }
  if (fullest > MOST_IN_A_BUCKET) {
    std::sort(values.begin(), values.end());
    return;
  }
  std::vector<double> sorted(count);
  for (const double value : values) sorted[starts[bucket(value)]++] = value;
  for (size_t i = 1; i < count; ++i) {
    const double value = sorted[i];
    size_t to = i;
    while (to > 0 && value < sorted[to - 1]) {
      sorted[to] = sorted[to - 1];
      --to;
    }
    sorted[to] = value;
  }
  values = std::move(sorted);
}

}  // namespace

double longitude_span(const GeoBox& box) {
  return box.west <= box.east ? box.east - box.west : box.east - box.west + TURN;
}

double mercator_y(double latitude) {
  const double held = std::min(MERCATOR_LIMIT, std::max(-MERCATOR_LIMIT, latitude));
  const double sine = series_sine(radians(held));
  return series_log((1 + sine) / (1 - sine)) / 2;
}

double mercator_latitude(double y) { return std::atan(std::sinh(y)) / RADIANS; }

Projection projection_of(const GeoBox& box) {
  if (box.north > MERCATOR_LIMIT && box.south >= 0) return Projection::NORTH_POLAR;
  if (box.south < -MERCATOR_LIMIT && box.north <= 0) return Projection::SOUTH_POLAR;
  return Projection::MERCATOR;
}

namespace {

bool polar(const MapView& view) { return view.projection != Projection::MERCATOR; }

// Degrees from the view's pole: 0 at it, 180 at the other.
double from_pole(const MapView& view, double latitude) {
  return view.projection == Projection::NORTH_POLAR ? 90 - latitude : 90 + latitude;
}

// The distance from the pole in the plane of a place so many degrees from
// it: 2 tan(half of that), by the series.
double plane_radius(double degrees_from_pole) {
  const double half = radians(std::max(0.0, std::min(179.0, degrees_from_pole))) / 2;
  return 2 * series_sine(half) / series_cosine(half);
}

// A difference of longitudes brought within -180..180.
double within_half_turn(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  while (degrees > 180) degrees -= TURN;
  while (degrees < -180) degrees += TURN;
  return degrees;
}

// A place in the plane: x east of the middle meridian, y down the map.
ViewPoint plane_point(const MapView& view, double longitude, double latitude) {
  const double radius = plane_radius(from_pole(view, latitude));
  const SineCosine turn = degrees_sine_cosine(within_half_turn(longitude - view.central));
  const double down = radius * turn.cosine;
  return {radius * turn.sine, view.projection == Projection::NORTH_POLAR ? down : -down};
}

// The latitude at a distance from the pole in the plane.
double latitude_at_radius(const MapView& view, double radius) {
  const double degrees = 2 * std::atan(radius / 2) / RADIANS;
  return view.projection == Projection::NORTH_POLAR ? 90 - degrees : degrees - 90;
}

// A polar view of the box: the least rectangle round its part of the
// plane, the sector between its two parallels and its two meridians,
// symmetric about the middle one.
void make_polar_view(MapView& view) {
  const bool north = view.projection == Projection::NORTH_POLAR;
  const double half_span = (view.east - view.west) / 2;
  view.central = view.west + half_span;
  const double outer = plane_radius(from_pole(view, north ? view.south : view.north));
  const double inner = plane_radius(from_pole(view, north ? view.north : view.south));
  const SineCosine half = degrees_sine_cosine(std::min(180.0, half_span));
  const double right = half_span >= 90 ? outer : outer * half.sine;
  // Down the map from the pole: the outer parallel on the middle meridian
  // is farthest; nearest is the inner one at the sector's sides, or the
  // outer one there where the sector reaches round past a right angle.
  const double near = half_span <= 90 ? inner * half.cosine : outer * half.cosine;
  view.plane_left = -right;
  view.plane_width = 2 * right;
  view.plane_top = north ? near : -outer;
  const double plane_bottom = north ? outer : -near;
  const double height = std::round((plane_bottom - view.plane_top) / view.plane_width * view.width);
  view.height = std::isfinite(height) ? std::max(1.0, height) : 1.0;
}

}  // namespace

MapView make_view(const GeoBox& box, int width) {
  MapView view;
  view.box = box;
  view.west = box.west;
  view.east = box.west + longitude_span(box);
  view.width = width;
  view.projection = projection_of(box);
  if (polar(view)) {
    view.south = box.south;
    view.north = box.north;
    make_polar_view(view);
    return view;
  }
  view.south = std::max(-MERCATOR_LIMIT, std::min(MERCATOR_LIMIT, box.south));
  view.north = std::max(-MERCATOR_LIMIT, std::min(MERCATOR_LIMIT, box.north));
  view.top = mercator_y(view.north);
  view.bottom = mercator_y(view.south);
  const double across = radians(view.east - view.west);
  const double height = std::round((view.top - view.bottom) / across * view.width);
  view.height = std::isfinite(height) ? std::max(1.0, height) : 1.0;
  return view;
}

GeoBox stations_box(std::vector<double>& longitudes, double south_most, double north_most) {
  GeoBox box;
  if (longitudes.empty()) return box;
  const double lat_margin = margin(north_most - south_most);
  box.south = std::max(-90.0, south_most - lat_margin);
  box.north = std::min(90.0, north_most + lat_margin);
  const Projection projection = projection_of(box);
  if (projection == Projection::MERCATOR) {
    // Stations beyond Mercator's limit are drawn at its edge: the box is
    // laid round their places there, so that the view keeps a height when
    // every station lies beyond it.
    const double south = std::max(-MERCATOR_LIMIT, std::min(MERCATOR_LIMIT, south_most));
    const double north = std::max(-MERCATOR_LIMIT, std::min(MERCATOR_LIMIT, north_most));
    box.south = std::max(-90.0, south - lat_margin);
    box.north = std::min(90.0, north + lat_margin);
  } else if (box.north == 90 && projection == Projection::NORTH_POLAR) {
    return GeoBox{box.south, box.north, -180, 180};  // round the pole
  } else if (box.south == -90 && projection == Projection::SOUTH_POLAR) {
    return GeoBox{box.south, box.north, -180, 180};
  }

  // The narrowest arc holding every longitude leaves out the widest gap
  // between neighbours round the circle.
  sort_spread(longitudes);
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
  return (view.top - mercator_y(latitude)) / (view.top - view.bottom) * view.height;
}

double view_latitude(const MapView& view, double y) {
  return mercator_latitude(view.top - y / view.height * (view.top - view.bottom));
}

int graticule_step(double span_degrees) {
  for (const int step : GRATICULE_STEPS) {
    if (span_degrees * 60 / step <= MOST_GRATICULE_LINES) return step;
  }
  return GRATICULE_STEPS[std::size(GRATICULE_STEPS) - 1];
}

std::vector<int64_t> graticule_lines(double first, double last) {
  const int step = graticule_step(last - first);
  std::vector<int64_t> lines;
  for (auto minutes = static_cast<int64_t>(std::ceil(first * 60 / step)) * step;
       static_cast<double>(minutes) <= last * 60; minutes += step) {
    lines.push_back(minutes);
  }
  return lines;
}

double meridian_start(int64_t minutes, int step, double spacing) {
  constexpr int QUARTER = 90 * 60;
  int apart = step;
  while (apart > 0 && apart < QUARTER) {
    int coarser = QUARTER;
    for (const int s : GRATICULE_STEPS) {
      if (s > apart && s % apart == 0 && QUARTER % s == 0) {
        coarser = s;
        break;
      }
    }
    if (minutes % coarser != 0) {
      // Its start off the coarser neighbour going on in, r sin(a), is at
      // least r a (1 - a*a/6).
      const double angle = apart / 60.0 * std::numbers::pi / 180;
      return spacing / (angle * (1 - angle * angle / 6));
    }
    apart = coarser;
  }
  return 0;
}

LandFrame land_frame(const MapView& view) {
  if (!polar(view)) {
    return {view.west,   view.east, view.south,  view.north, view.width,
            view.height, view.top,  view.bottom, mercator_y};
  }
  LandFrame frame;
  frame.width = view.width;
  frame.height = view.height;
  frame.place = [](const void* projection, double longitude, double latitude, double& x,
                   double& y) {
    const ViewPoint point =
        view_point(*static_cast<const MapView*>(projection), longitude, latitude);
    x = point.x;
    y = point.y;
  };
  frame.projection = &view;
  frame.across_degrees = miles_per_pixel(view, middle_latitude(view)) * view.width / 60;
  // The degrees the frame reaches: down to the parallel of its farthest
  // corner from the pole, up to the pole where the frame holds it, else to
  // its nearest point; round the pole, or the angles its corners make
  // there. A degree more each way, beyond any pixel of it.
  const bool north = view.projection == Projection::NORTH_POLAR;
  const double scale = plane_scale(view);
  const double left = view.plane_left;
  const double right = view.plane_left + view.plane_width;
  const double top = view.plane_top;
  const double bottom = view.plane_top + view.height / scale;
  double farthest = 0;
  double widest = 0;
  for (const double x : {left, right}) {
    for (const double y : {top, bottom}) {
      farthest = std::max(farthest, std::hypot(x, y));
      widest = std::max(widest, std::fabs(std::atan2(x, north ? y : -y)) / RADIANS);
    }
  }
  const bool holds_pole = top <= 0 && bottom >= 0;
  const double nearest = holds_pole ? 0 : std::min(std::fabs(top), std::fabs(bottom));
  constexpr double BEYOND = 1;
  const double toward_pole = north ? BEYOND : -BEYOND;
  // (The farthest corner may lie in the other hemisphere.)
  const double outer = latitude_at_radius(view, farthest) - toward_pole;
  const double inner =
      holds_pole ? (north ? 90 : -90) : latitude_at_radius(view, nearest) + toward_pole;
  frame.south = std::max(-90.0, north ? outer : inner);
  frame.north = std::min(90.0, north ? inner : outer);
  if (holds_pole || widest + BEYOND >= 180) {
    frame.west = -180;
    frame.east = 180;
  } else {
    frame.west = view.central - widest - BEYOND;
    frame.east = view.central + widest + BEYOND;
  }
  return frame;
}

double plane_scale(const MapView& view) { return view.width / view.plane_width; }

ViewPoint view_point(const MapView& view, double longitude, double latitude) {
  if (!polar(view)) return {map_x(view, longitude), map_y(view, latitude)};
  const ViewPoint plane = plane_point(view, longitude, latitude);
  return {(plane.x - view.plane_left) / view.plane_width * view.width,
          (plane.y - view.plane_top) / view.plane_width * view.width};
}

ViewPosition view_position(const MapView& view, double x, double y) {
  if (!polar(view)) {
    return {view_latitude(view, y), view.west + x / view.width * (view.east - view.west)};
  }
  const double plane_x = view.plane_left + x / view.width * view.plane_width;
  const double plane_y = view.plane_top + y / view.width * view.plane_width;
  const bool north = view.projection == Projection::NORTH_POLAR;
  const double turn = std::atan2(plane_x, north ? plane_y : -plane_y) / RADIANS;
  return {latitude_at_radius(view, std::hypot(plane_x, plane_y)),
          within_half_turn(view.central + turn)};
}

double polar_radius(const MapView& view, double latitude) {
  return plane_radius(from_pole(view, latitude));
}

ViewPoint pole_point(const MapView& view) {
  return {-view.plane_left / view.plane_width * view.width,
          -view.plane_top / view.plane_width * view.width};
}

double miles_per_pixel(const MapView& view, double latitude) {
  // A minute of arc of a great circle is a mile.
  if (!polar(view)) {
    return (view.east - view.west) / view.width * 60 * std::cos(radians(latitude));
  }
  // The plane's scale, in units a radian of arc, 2 / (1 + sin(latitude))
  // toward the pole's side.
  const double sine = std::sin(radians(std::fabs(latitude)));
  const bool toward_pole =
      view.projection == Projection::NORTH_POLAR ? latitude >= 0 : latitude <= 0;
  const double units_per_radian = 2 / (1 + (toward_pole ? sine : -sine));
  return 60 / RADIANS / (units_per_radian * plane_scale(view));
}

double middle_latitude(const MapView& view) {
  return view_position(view, view.width / 2, view.height / 2).latitude;
}

double north_turn(const MapView& view, double longitude) {
  if (!polar(view)) return 0;
  const double turn = within_half_turn(longitude - view.central);
  return view.projection == Projection::NORTH_POLAR ? -turn : turn;
}
