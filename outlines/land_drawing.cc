#include "land_drawing.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "composed_text.h"
#include "decimal_texts.h"
#include "rounding.h"

namespace {

constexpr double CUT_MARGIN_PIXELS = 3.0;
constexpr long long TENTHS = 10;
// Points closer than this to the last one drawn add nothing to see.
constexpr long long LEAST_STEP_TENTHS = 3;

// Reads a ring's steps in order.
struct StepReader {
  const int16_t* at;

  // Adds the next point's steps.
  void next_point(long long& x, long long& y) {
    const int16_t step_x = at[0];
    const int16_t step_y = at[1];
    if (step_x != OUTLINE_ESCAPE && step_y != OUTLINE_ESCAPE) {  // nearly every point
      at += 2;
      x += step_x;
      y += step_y;
      return;
    }
    x += next();
    y += next();
  }

  long long next() {
    const int16_t step = *at;
    if (step != OUTLINE_ESCAPE) {  // nearly every step
      ++at;
      return step;
    }
    const uint32_t bits =
        static_cast<uint32_t>(static_cast<uint16_t>(at[1])) << 16 | static_cast<uint16_t>(at[2]);
    at += 3;
    return static_cast<int32_t>(bits);
  }
};

GeoPoint crossing_x(const GeoPoint& a, const GeoPoint& b, double x) {
  const double t = (x - a.longitude) / (b.longitude - a.longitude);
  return {x, a.latitude + t * (b.latitude - a.latitude)};
}

GeoPoint crossing_y(const GeoPoint& a, const GeoPoint& b, double y) {
  const double t = (y - a.latitude) / (b.latitude - a.latitude);
  return {a.longitude + t * (b.longitude - a.longitude), y};
}

// The sides of a box Sutherland-Hodgman cuts along, in its order.
enum class Edge { WEST, EAST, SOUTH, NORTH };

// One cut of Sutherland-Hodgman: keeps what lies on the inner side of the
// edge at `bound`, with the points where the ring crosses it.
template <Edge EDGE>
std::vector<GeoPoint> clip_edge(const std::vector<GeoPoint>& ring, double bound) {
  constexpr bool MERIDIAN = EDGE == Edge::WEST || EDGE == Edge::EAST;
  const auto inside = [bound](const GeoPoint& p) {
    const double along = MERIDIAN ? p.longitude : p.latitude;
    return EDGE == Edge::WEST || EDGE == Edge::SOUTH ? along >= bound : along <= bound;
  };
  std::vector<GeoPoint> out;
  if (ring.empty()) return out;
  out.reserve(ring.size() + 4);
  GeoPoint previous = ring.back();
  bool previous_in = inside(previous);
  for (const GeoPoint& point : ring) {
    const bool in = inside(point);
    if (in != previous_in) {
      out.push_back(MERIDIAN ? crossing_x(previous, point, bound)
                             : crossing_y(previous, point, bound));
    }
    if (in) out.push_back(point);
    previous = point;
    previous_in = in;
  }
  return out;
}

// Which edges of a box clip_ring_edges cuts along.
struct ClipEdges {
  bool west, east, south, north;
};
constexpr ClipEdges ALL_EDGES{true, true, true, true};

std::vector<GeoPoint> clip_ring_edges(const std::vector<GeoPoint>& ring, const GeoBox& box,
                                      ClipEdges edges) {
  std::vector<GeoPoint> out = edges.west ? clip_edge<Edge::WEST>(ring, box.west) : ring;
  if (edges.east) out = clip_edge<Edge::EAST>(out, box.east);
  if (edges.south) out = clip_edge<Edge::SOUTH>(out, box.south);
  if (edges.north) out = clip_edge<Edge::NORTH>(out, box.north);
  return out;
}

// The edges of `cut` that a ring inside `ring_box` may reach. A cut along
// an edge beyond every point, and beyond every point an earlier cut adds
// (which lie between two points, within rounding), gives the ring back as
// it is, so it is left out; the margin is far beyond that rounding.
ClipEdges edges_reached(const GeoBox& ring_box, const GeoBox& cut) {
  constexpr double MARGIN = 1e-9;
  return {ring_box.west<cut.west + MARGIN, ring_box.east> cut.east - MARGIN,
          ring_box.south<cut.south + MARGIN, ring_box.north> cut.north - MARGIN};
}

// The text of tenths below SHORT_TENTHS, as put_tenths writes them.
constexpr long long SHORT_TENTHS = 1000;
struct TenthsText {
  char chars[7];
  uint8_t length;
};
constexpr std::array<TenthsText, SHORT_TENTHS> SHORT_TENTHS_TEXTS = [] {
  std::array<TenthsText, SHORT_TENTHS> texts{};
  for (long long t = 0; t < SHORT_TENTHS; ++t) {
    TenthsText& text = texts[static_cast<size_t>(t)];
    const long long whole = t / TENTHS;
    if (whole >= 10) text.chars[text.length++] = static_cast<char>('0' + whole / 10);
    text.chars[text.length++] = static_cast<char>('0' + whole % 10);
    if (t % TENTHS != 0) {
      text.chars[text.length++] = '.';
      text.chars[text.length++] = static_cast<char>('0' + t % TENTHS);
    }
  }
  return texts;
}();

// The same texts signed, each led by what SVG needs before it in a run of
// numbers: a blank before one that starts with a digit, none before a minus.
// Index SHORT_TENTHS - 1 + tenths, for tenths within +-(SHORT_TENTHS - 1).
constexpr std::array<TenthsText, 2 * SHORT_TENTHS - 1> LED_TENTHS_TEXTS = [] {
  std::array<TenthsText, 2 * SHORT_TENTHS - 1> texts{};
  for (long long t = -(SHORT_TENTHS - 1); t < SHORT_TENTHS; ++t) {
    TenthsText& text = texts[static_cast<size_t>(t + SHORT_TENTHS - 1)];
    const TenthsText& digits = SHORT_TENTHS_TEXTS[static_cast<size_t>(t < 0 ? -t : t)];
    text.chars[0] = t < 0 ? '-' : ' ';
    for (uint8_t c = 0; c < digits.length; ++c) text.chars[c + 1] = digits.chars[c];
    text.length = static_cast<uint8_t>(digits.length + 1);
  }
  return texts;
}();

// Tenths as path text, written at `at`; each returns the end of what it
// wrote, and may write up to 8 bytes past it.
char* put_tenths(char* at, long long tenths) {
  uint64_t magnitude = static_cast<uint64_t>(tenths);
  if (tenths < 0) {
    *at++ = '-';
    magnitude = 0 - magnitude;
  }
  if (magnitude < SHORT_TENTHS) {  // most steps
    const TenthsText& text = SHORT_TENTHS_TEXTS[magnitude];
    std::memcpy(at, &text, sizeof text);
    return at + text.length;
  }
  at = put_decimal(at, magnitude / TENTHS);
  if (magnitude % TENTHS != 0) {
    *at++ = '.';
    *at++ = static_cast<char>('0' + magnitude % TENTHS);
  }
  return at;
}

// A blank or a minus, then the tenths.
char* put_led_tenths(char* at, long long tenths) {
  const auto index = static_cast<uint64_t>(tenths + (SHORT_TENTHS - 1));
  if (index < LED_TENTHS_TEXTS.size()) {  // most steps
    const TenthsText& text = LED_TENTHS_TEXTS[index];
    std::memcpy(at, &text, sizeof text);
    return at + text.length;
  }
  if (tenths >= 0) *at++ = ' ';
  return put_tenths(at, tenths);
}

// "dx dy" in tenths, with the blank SVG needs before a number that starts
// with a digit; the first step after "l" needs none.
char* put_step(char* at, long long dx, long long dy, bool first) {
  at = first ? put_tenths(at, dx) : put_led_tenths(at, dx);
  return put_led_tenths(at, dy);
}

// Path data composed in a buffer of its own and handed to the sink in
// pieces. A drawing loop may take the cursor and write through it itself,
// asking for room before each piece, so that it stays in a register.
class PathWriter {
 public:
  // The most one piece writes, with put_decimal's spare bytes.
  static constexpr size_t PIECE_MOST = 96;
  static constexpr size_t BUFFER_SIZE = 8192;

  explicit PathWriter(PathSink sink) : sink_(sink) {}
  PathWriter(const PathWriter&) = delete;
  PathWriter& operator=(const PathWriter&) = delete;
  ~PathWriter() { flush(); }

  // The cursor with room for `pieces` pieces at it.
  char* room(char* at, size_t pieces = 1) {
    if (static_cast<size_t>(buffer_ + sizeof buffer_ - at) >= pieces * PIECE_MOST) return at;
    at_ = at;
    flush();
    return at_;
  }
  char* cursor() const { return at_; }
  void set_cursor(char* at) { at_ = at; }

  // "Mx y" and the start of the relative steps after it.
  void move(long long x, long long y) {
    char* at = room(at_);
    *at++ = 'M';
    at = put_tenths(at, x);
    *at++ = ' ';
    at = put_tenths(at, y);
    *at++ = 'l';
    at_ = at;
  }
  void step(long long dx, long long dy, bool first) { at_ = put_step(room(at_), dx, dy, first); }
  void no_step() { at_ = put_literal(room(at_), "0 0"); }
  void close() {
    char* at = room(at_);
    *at++ = 'z';
    at_ = at;
  }

 private:
  void flush() {
    if (at_ != buffer_) sink_.put(sink_.context, buffer_, static_cast<size_t>(at_ - buffer_));
    at_ = buffer_;
  }

  PathSink sink_;
  char buffer_[BUFFER_SIZE];
  char* at_ = buffer_;
};

bool narrow(const LandFrame& view) { return degrees_across(view) < NARROW_VIEW_DEGREES; }

// Tenths of a pixel from the view's top left corner.
class TenthsGrid {
 public:
  // The view's values held here, where no write of path text can reach
  // them, the same values in the same expressions.
  explicit TenthsGrid(const LandFrame& view)
      : west_(view.west),
        across_(view.east - view.west),
        width_(view.width),
        top_(view.y_of ? view.top : view.north),
        down_(view.y_of ? view.top - view.bottom : view.north - view.south),
        height_(view.height),
        y_of_(view.y_of) {
    if (y_of_) make_ordinates(view);
  }

  long long x(double longitude) const { return rounded(x_tenths(longitude)); }
  long long y(double latitude) const { return rounded(y_tenths(latitude)); }

  // Whether every place within the view's cut box has its tenths in 32
  // bits (all views but the tallest and the widest).
  bool small_numbers() const { return small_numbers_; }

  // x() and y() of `count` points of an outline's grid, turned `turn`
  // degrees east, or of points in degrees: the same expressions, rounded
  // as rounded() rounds, for points within the view's cut box. In 32 bits
  // only where small_numbers(), in loops a compiler runs on two points an
  // instruction.
  void place(const int32_t* grid_xs, const int32_t* grid_ys, int32_t* xs, int32_t* ys, size_t count,
             const LandOutlines& land, double turn) const {
    const double scale_x = land.scale_x;
    const double translate_x = land.translate_x;
    const double scale_y = land.scale_y;
    const double translate_y = land.translate_y;
    for (size_t i = 0; i < count; ++i) {
      xs[i] = rounded_32(x_tenths(static_cast<double>(grid_xs[i]) * scale_x + translate_x + turn));
    }
    for (size_t i = 0; i < count; ++i) {
      ys[i] = rounded_32(y_tenths(static_cast<double>(grid_ys[i]) * scale_y + translate_y));
    }
  }
  void place(const int32_t* grid_xs, const int32_t* grid_ys, long long* xs, long long* ys,
             size_t count, const LandOutlines& land, double turn) const {
    for (size_t i = 0; i < count; ++i) {
      xs[i] = x(static_cast<double>(grid_xs[i]) * land.scale_x + land.translate_x + turn);
      ys[i] = y(static_cast<double>(grid_ys[i]) * land.scale_y + land.translate_y);
    }
  }
  void place(const GeoPoint* points, int32_t* xs, int32_t* ys, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
      xs[i] = rounded_32(x_tenths(points[i].longitude));
      ys[i] = rounded_32(y_tenths(points[i].latitude));
    }
  }
  void place(const GeoPoint* points, long long* xs, long long* ys, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
      xs[i] = x(points[i].longitude);
      ys[i] = y(points[i].latitude);
    }
  }

 private:
  double x_tenths(double longitude) const {
    return (longitude - west_) / across_ * width_ * static_cast<double>(TENTHS);
  }
  double y_tenths(double latitude) const {
    if (!y_of_) return (top_ - latitude) / down_ * height_ * static_cast<double>(TENTHS);
    // The projection's ordinate between knots of the view's own table,
    // where there is one: a few instructions a point rather than a series.
    const double at = (latitude - first_knot_) * knots_per_degree_;
    if (at >= 0 && at < last_knot_) {
      const auto knot = static_cast<size_t>(at);
      const double share = at - static_cast<double>(knot);
      return knots_[knot] + (knots_[knot + 1] - knots_[knot]) * share;
    }
    return exact_y_tenths(latitude);
  }
  double exact_y_tenths(double latitude) const {
    return (top_ - y_of_(latitude)) / down_ * height_ * static_cast<double>(TENTHS);
  }

  // The knots of the ordinate over the latitudes of the view's cut box,
  // close enough that the straight line between two strays from the curve
  // by at most a fiftieth of a pixel: the line's error is h^2 / 8 times
  // the curve's second derivative, taken where it is largest (nearest the
  // pole), by plain arithmetic, so every platform has the same knots.
  void make_ordinates(const LandFrame& view) {
    constexpr double MOST_ERROR_TENTHS = 0.2;
    constexpr double MOST_KNOTS = 65536;
    constexpr double NEAREST_POLE = 84.9;
    constexpr double APART = 0.1;  // degrees of the second difference
    const double margin = CUT_MARGIN_PIXELS * (view.east - view.west) / view.width;
    const double south = view.south - margin;
    const double north = view.north + margin;
    const double polar = std::min(NEAREST_POLE, std::max(std::fabs(south), std::fabs(north)));
    const double bend = std::fabs(exact_y_tenths(polar + APART) - 2 * exact_y_tenths(polar) +
                                  exact_y_tenths(polar - APART)) /
                        (APART * APART);
    if (!(bend > 0) || !(north > south)) return;
    const double step = std::sqrt(8 * MOST_ERROR_TENTHS / bend);
    const double count = std::ceil((north - south) / step);
    if (!(count < MOST_KNOTS)) return;
    knots_.resize(static_cast<size_t>(count) + 1);
    for (size_t k = 0; k < knots_.size(); ++k) {
      knots_[k] = exact_y_tenths(south + (north - south) * static_cast<double>(k) / count);
    }
    first_knot_ = south;
    knots_per_degree_ = count / (north - south);
    last_knot_ = count;
  }

  double west_, across_, width_, top_, down_, height_;
  double (*y_of_)(double latitude);
  std::vector<double> knots_;
  double first_knot_ = 0;
  double knots_per_degree_ = 0;
  double last_knot_ = 0;  // the table's last knot: none when 0
  // Whether every place within the cut box has its tenths in 32 bits.
  bool small_numbers_ =
      width_ * static_cast<double>(TENTHS) < 2e9 && height_ * static_cast<double>(TENTHS) < 2e9;
};

// The view's box widened by the cut margin, in degrees (in a conformal
// view a pixel is never more latitude than longitude).
GeoBox cut_box(const LandFrame& view) {
  const double lon_per_pixel = (view.east - view.west) / view.width;
  const double lat_per_pixel = view.y_of ? lon_per_pixel : (view.north - view.south) / view.height;
  return {view.south - CUT_MARGIN_PIXELS * lat_per_pixel,
          view.north + CUT_MARGIN_PIXELS * lat_per_pixel,
          view.west - CUT_MARGIN_PIXELS * lon_per_pixel,
          view.east + CUT_MARGIN_PIXELS * lon_per_pixel};
}

// Whether every point of the ring lies within the box, so that clipping
// would give back the ring as it is.
bool ring_within(const std::vector<GeoPoint>& ring, const GeoBox& box) {
  for (const GeoPoint& point : ring) {
    if (!(point.longitude >= box.west && point.longitude <= box.east &&
          point.latitude >= box.south && point.latitude <= box.north)) {
      return false;
    }
  }
  return true;
}

// Calls take(point) for each point of ring r in order, in degrees.
template <typename Take>
void for_each_ring_point(const LandOutlines& land, size_t r, Take take) {
  const uint32_t size = land.ring_sizes[r];
  const double scale_x = land.scale_x;
  const double scale_y = land.scale_y;
  const double translate_x = land.translate_x;
  const double translate_y = land.translate_y;
  StepReader reader{land.steps + land.ring_starts[r]};
  long long x = 0;
  long long y = 0;
  for (uint32_t p = 0; p < size; ++p) {
    x += reader.next();
    y += reader.next();
    take(GeoPoint{static_cast<double>(x) * scale_x + translate_x,
                  static_cast<double>(y) * scale_y + translate_y});
  }
}

// The led steps to each of `count` points that moves far enough from the
// last one drawn (x, y, brought up to date), and to the one at `keep`
// whatever its distance. Kept out of line, where its few values stay in
// registers.
template <typename Tenths>
[[gnu::noinline]] char* put_led_steps(char* at, const Tenths* xs, const Tenths* ys, uint32_t count,
                                      uint32_t keep, long long& x_drawn, long long& y_drawn) {
  long long x = x_drawn;
  long long y = y_drawn;
  for (uint32_t i = 0; i < count; ++i) {
    const long long dx = xs[i] - x;
    const long long dy = ys[i] - y;
    if (std::llabs(dx) < LEAST_STEP_TENTHS && std::llabs(dy) < LEAST_STEP_TENTHS && i != keep)
      continue;
    at = put_led_tenths(put_led_tenths(at, dx), dy);
    x = xs[i];
    y = ys[i];
  }
  x_drawn = x;
  y_drawn = y;
  return at;
}

// An outline's path from its points placed on the grid, handed over a
// chunk at a time: "M" at the first point, then a step to each point that
// moves far enough from the last one drawn; a line also to its last point,
// a ring closed.
enum class Shape { RING, LINE };
constexpr uint32_t CHUNK = 64;
static_assert(CHUNK * PathWriter::PIECE_MOST <= PathWriter::BUFFER_SIZE);

template <Shape SHAPE, typename Tenths>
class ChunkedPath {
 public:
  explicit ChunkedPath(PathWriter& path) : path_(path) {}

  // The next `count` points (at most CHUNK); `last` when they end the outline.
  void add(const Tenths* xs, const Tenths* ys, uint32_t count, bool last) {
    if (count == 0) return;
    uint32_t i = 0;
    if (!started_) {
      x_ = xs[0];
      y_ = ys[0];
      path_.move(x_, y_);
      started_ = true;
      i = 1;
    }
    char* at = path_.room(path_.cursor(), count);  // a piece a point at most
    const uint32_t keep_last = SHAPE == Shape::LINE && last ? count - 1 : count;
    if (first_) {  // the first step, after which every step is led
      for (; i < count; ++i) {
        const long long dx = xs[i] - x_;
        const long long dy = ys[i] - y_;
        if (std::llabs(dx) < LEAST_STEP_TENTHS && std::llabs(dy) < LEAST_STEP_TENTHS &&
            i != keep_last) {
          continue;
        }
        at = put_step(at, dx, dy, true);
        first_ = false;
        x_ = xs[i];
        y_ = ys[i];
        ++i;
        break;
      }
    }
    path_.set_cursor(put_led_steps(at, xs + i, ys + i, count - i, keep_last - i, x_, y_));
  }

  void finish() {
    if (!started_) return;
    if (first_) path_.no_step();
    if (SHAPE == Shape::RING) path_.close();
  }

 private:
  PathWriter& path_;
  long long x_ = 0;
  long long y_ = 0;
  bool started_ = false;
  bool first_ = true;
};

// Outline r drawn whole, `turn` degrees to the east, as its points are
// read. Adding a turn of 0 changes no point's place on the grid (at most -0
// to +0, which rounds alike), so it is added to every point.
template <Shape SHAPE, typename Tenths>
void put_whole_outline(PathWriter& path, const TenthsGrid& grid, const LandOutlines& land, size_t r,
                       double turn) {
  int32_t grid_xs[CHUNK];
  int32_t grid_ys[CHUNK];
  Tenths xs[CHUNK];
  Tenths ys[CHUNK];
  const uint32_t size = land.ring_sizes[r];
  StepReader reader{land.steps + land.ring_starts[r]};
  long long grid_x = 0;
  long long grid_y = 0;
  ChunkedPath<SHAPE, Tenths> drawn(path);
  for (uint32_t start = 0; start < size; start += CHUNK) {
    const uint32_t count = std::min(CHUNK, size - start);
    for (uint32_t i = 0; i < count; ++i) {
      reader.next_point(grid_x, grid_y);
      grid_xs[i] = static_cast<int32_t>(grid_x);
      grid_ys[i] = static_cast<int32_t>(grid_y);
    }
    grid.place(grid_xs, grid_ys, xs, ys, count, land, turn);
    drawn.add(xs, ys, count, start + count == size);
  }
  drawn.finish();
}

template <Shape SHAPE>
void put_whole_outline(PathWriter& path, const TenthsGrid& grid, const LandOutlines& land, size_t r,
                       double turn) {
  if (grid.small_numbers()) {
    put_whole_outline<SHAPE, int32_t>(path, grid, land, r, turn);
  } else {
    put_whole_outline<SHAPE, long long>(path, grid, land, r, turn);
  }
}

// A ring's points in degrees (within the cut box) drawn in order.
template <typename Tenths>
void put_ring_points(PathWriter& path, const TenthsGrid& grid,
                     const std::vector<GeoPoint>& points) {
  Tenths xs[CHUNK];
  Tenths ys[CHUNK];
  ChunkedPath<Shape::RING, Tenths> drawn(path);
  const auto size = static_cast<uint32_t>(points.size());
  for (uint32_t start = 0; start < size; start += CHUNK) {
    const uint32_t count = std::min(CHUNK, size - start);
    grid.place(points.data() + start, xs, ys, count);
    drawn.add(xs, ys, count, start + count == size);
  }
  drawn.finish();
}

void put_ring_points(PathWriter& path, const TenthsGrid& grid,
                     const std::vector<GeoPoint>& points) {
  if (grid.small_numbers()) {
    put_ring_points<int32_t>(path, grid, points);
  } else {
    put_ring_points<long long>(path, grid, points);
  }
}

// Whether an outline's box, `turn` degrees to the east, lies within the cut
// box: then so does each of its points, turned alike.
bool turned_within(const GeoBox& box, double turn, const GeoBox& cut) {
  return box.west + turn >= cut.west && box.east + turn <= cut.east && box.south >= cut.south &&
         box.north <= cut.north;
}

// A polar view (the frame's `place`): steps longer than this many degrees
// are parted before they are placed, since a step along a parallel is an
// arc round the pole, not the chord between its ends.
constexpr double MOST_POLAR_STEP_DEGREES = 0.5;
constexpr double MOST_POLAR_PARTS = 720;

// The points between `from` and `to` that part the step, and `to`
// unless `last` is false. A line's step goes the shorter way round (one
// across the seam at 180 degrees is short); a ring's points run on round
// the globe without a break, and a long step of one is a cut along a
// parallel, which goes the way it says: only a whole turn (a ring round
// the pole, its points at the pole left out) is no step at all.
void add_parted(std::vector<GeoPoint>& out, const GeoPoint& from, const GeoPoint& to, bool last,
                bool shorter_way) {
  double east = to.longitude - from.longitude;
  if (shorter_way) {
    if (east > 180) east -= 360;
    if (east < -180) east += 360;
  } else if (std::fabs(std::fabs(east) - 360) < 1e-6) {
    east = 0;
  }
  const double apart = std::max(std::fabs(east), std::fabs(to.latitude - from.latitude));
  const double parts = apart > MOST_POLAR_STEP_DEGREES
                           ? std::min(MOST_POLAR_PARTS, std::ceil(apart / MOST_POLAR_STEP_DEGREES))
                           : 1;
  for (double k = 1; k < parts; ++k) {
    const double t = k / parts;
    out.push_back({from.longitude + t * east, from.latitude + t * (to.latitude - from.latitude)});
  }
  if (last) out.push_back(to);
}

// An outline's points, in degrees, placed by the view's projection and
// drawn in order. A ring round the pole in a view that does not hold all
// of it (`cut_in_plane`) is cut to the frame in the plane, a margin out:
// cut in degrees, its seam and the pole would be corners inside the frame.
template <Shape SHAPE>
void put_polar_points(PathWriter& path, const LandFrame& view, const std::vector<GeoPoint>& outline,
                      bool cut_in_plane = false) {
  // A ring round a pole (Antarctica's) runs along the seam at 180 degrees
  // to the pole and back: in the plane a line from the coast to the pole,
  // which its points at the pole left out take away.
  std::vector<GeoPoint> off_pole;
  if (SHAPE == Shape::RING) {
    off_pole.reserve(outline.size());
    for (const GeoPoint& point : outline) {
      if (std::fabs(point.latitude) < 90 - 1e-9) off_pole.push_back(point);
    }
  }
  const std::vector<GeoPoint>& points = SHAPE == Shape::RING ? off_pole : outline;
  if (points.size() < (SHAPE == Shape::RING ? 3 : 2)) return;
  std::vector<GeoPoint> parted;
  parted.reserve(points.size() + points.size() / 4);
  parted.push_back(points.front());
  constexpr bool SHORTER_WAY = SHAPE == Shape::LINE;
  for (size_t i = 1; i < points.size(); ++i)
    add_parted(parted, points[i - 1], points[i], true, SHORTER_WAY);
  if (SHAPE == Shape::RING) add_parted(parted, points.back(), points.front(), false, SHORTER_WAY);
  // Cut in the plane, the points are placed first and kept as pixels (x
  // as longitude, y as latitude), which the box's cut takes as they come.
  const bool placed = SHAPE == Shape::RING && cut_in_plane;
  if (placed) {
    for (GeoPoint& point : parted) {
      double x = 0;
      double y = 0;
      view.place(view.projection, point.longitude, point.latitude, x, y);
      point = {x, y};
    }
    const GeoBox frame{-CUT_MARGIN_PIXELS, view.height + CUT_MARGIN_PIXELS, -CUT_MARGIN_PIXELS,
                       view.width + CUT_MARGIN_PIXELS};
    parted = clip_ring_edges(parted, frame, ALL_EDGES);
    if (parted.size() < 3) return;
  }
  long long xs[CHUNK];
  long long ys[CHUNK];
  ChunkedPath<SHAPE, long long> drawn(path);
  const auto size = static_cast<uint32_t>(parted.size());
  for (uint32_t start = 0; start < size; start += CHUNK) {
    const uint32_t count = std::min(CHUNK, size - start);
    for (uint32_t i = 0; i < count; ++i) {
      const GeoPoint& point = parted[start + i];
      double x = point.longitude;
      double y = point.latitude;
      if (!placed) view.place(view.projection, point.longitude, point.latitude, x, y);
      xs[i] = rounded(x * static_cast<double>(TENTHS));
      ys[i] = rounded(y * static_cast<double>(TENTHS));
    }
    drawn.add(xs, ys, count, start + count == size);
  }
  drawn.finish();
}

// The outlines of a polar view: each near the degrees its frame reaches,
// a ring cut to them (the frame cuts the rest), a line drawn whole.
template <Shape SHAPE>
void put_polar_outlines(PathSink sink, const LandFrame& view, const LandOutlines& land) {
  const bool round_pole = view.east - view.west >= 360;
  const GeoBox reach{view.south, view.north, view.west, view.east};
  PathWriter path(sink);
  std::vector<GeoPoint> moved;
  for (size_t r = 0; r < land.ring_count; ++r) {
    const GeoBox box = land_ring_box(land, r);
    if (land.ring_sizes[r] < (SHAPE == Shape::RING ? 3 : 2) || box.north < reach.south ||
        box.south > reach.north) {
      continue;
    }
    std::vector<GeoPoint> outline;
    if (SHAPE == Shape::RING && !round_pole &&
        (box.south <= -90 + 1e-9 || box.north >= 90 - 1e-9)) {
      put_polar_points<SHAPE>(path, view, land_ring(land, r), true);
      continue;
    }
    for (const double turn : {-360.0, 0.0, 360.0}) {
      if (round_pole ? turn != 0 : box.east + turn < reach.west || box.west + turn > reach.east) {
        continue;
      }
      if (outline.empty()) outline = land_ring(land, r);
      if (SHAPE == Shape::LINE) {
        // Round the pole or not, a line's place does not change by a turn.
        put_polar_points<SHAPE>(path, view, outline);
        break;
      }
      moved = outline;
      for (GeoPoint& point : moved) point.longitude += turn;
      const GeoBox placed_box{box.south, box.north, box.west + turn, box.east + turn};
      ClipEdges edges = edges_reached(placed_box, reach);
      if (round_pole) edges.west = edges.east = false;
      const std::vector<GeoPoint> part = clip_ring_edges(moved, reach, edges);
      if (part.size() >= 3) put_polar_points<SHAPE>(path, view, part);
    }
  }
}

void put_rings_path(PathSink sink, const LandFrame& view, const LandOutlines& land) {
  if (view.place != nullptr) {
    put_polar_outlines<Shape::RING>(sink, view, land);
    return;
  }
  const GeoBox cut = cut_box(view);
  const TenthsGrid grid(view);
  PathWriter path(sink);
  std::vector<GeoPoint> moved;
  for (size_t r = 0; r < land.ring_count; ++r) {
    const GeoBox box = land_ring_box(land, r);
    if (land.ring_sizes[r] < 3 || box.north < cut.south || box.south > cut.north) continue;
    std::vector<GeoPoint> ring;
    // Rings lie within [-180, 540): a view reaching past 180 degrees may
    // need a ring a turn to the east or west of where it is stored.
    for (const double turn : {-360.0, 0.0, 360.0}) {
      if (box.east + turn < cut.west || box.west + turn > cut.east) continue;
      // Most rings lie wholly in the view: their box holds every point
      // (the grid's box, mapped as the points are), so that clipping would
      // give them back as they are, and they are drawn as they are read.
      if (ring.empty() && turned_within(box, turn, cut)) {
        put_whole_outline<Shape::RING>(path, grid, land, r, turn);
        continue;
      }
      if (ring.empty()) ring = land_ring(land, r);
      const std::vector<GeoPoint>* placed = &ring;
      if (turn != 0) {
        moved = ring;
        for (GeoPoint& point : moved) point.longitude += turn;
        placed = &moved;
      }
      const bool within = ring_within(*placed, cut);
      std::vector<GeoPoint> clipped;
      if (!within) {
        const GeoBox placed_box{box.south, box.north, box.west + turn, box.east + turn};
        clipped = clip_ring_edges(*placed, cut, edges_reached(placed_box, cut));
      }
      const std::vector<GeoPoint>& part = within ? *placed : clipped;
      if (part.size() < 3) continue;
      put_ring_points(path, grid, part);
    }
  }
}

PathSink string_sink(std::string& out) {
  return {&out, [](void* context, const char* text, size_t length) {
            static_cast<std::string*>(context)->append(text, length);
          }};
}

}  // namespace

double degrees_across(const LandFrame& view) {
  if (view.place != nullptr) return view.across_degrees;
  const double middle = (view.south + view.north) / 2.0;
  return (view.east - view.west) * std::cos(middle * std::numbers::pi / 180.0);
}

bool narrow_view(const LandFrame& view) { return narrow(view); }

bool close_view(const LandFrame& view) { return degrees_across(view) < CLOSE_VIEW_DEGREES; }

const LandOutlines& land_for_view(const LandFrame& view) {
  if (close_view(view)) return LAND_10M;
  return narrow(view) ? LAND_50M : LAND_110M;
}

std::vector<GeoPoint> land_ring(const LandOutlines& land, size_t r) {
  std::vector<GeoPoint> ring(land.ring_sizes[r]);
  GeoPoint* point = ring.data();
  for_each_ring_point(land, r, [&](const GeoPoint& decoded) { *point++ = decoded; });
  return ring;
}

GeoBox land_ring_box(const LandOutlines& land, size_t r) {
  const int32_t* box = land.ring_boxes + 4 * r;
  return {box[1] * land.scale_y + land.translate_y, box[3] * land.scale_y + land.translate_y,
          box[0] * land.scale_x + land.translate_x, box[2] * land.scale_x + land.translate_x};
}

std::vector<GeoPoint> clip_ring(const std::vector<GeoPoint>& ring, double west, double east,
                                double south, double north) {
  return clip_ring_edges(ring, {south, north, west, east}, ALL_EDGES);
}

void put_land_path(PathSink sink, const LandFrame& view, Detail detail) {
  const LandOutlines& land = detail == Detail::CLOSE    ? LAND_10M
                             : detail == Detail::FINEST ? LAND_50M
                                                        : land_for_view(view);
  put_rings_path(sink, view, land);
}

const LandOutlines& lakes_for(const LandFrame& view, Detail detail) {
  if (detail == Detail::CLOSE || (detail == Detail::FOR_VIEW && close_view(view))) return LAKES_10M;
  return detail == Detail::FINEST || narrow(view) ? LAKES_50M : LAKES_110M;
}

void put_lakes_path(PathSink sink, const LandFrame& view, Detail detail) {
  put_rings_path(sink, view, lakes_for(view, detail));
}

void append_land_path(std::string& out, const LandFrame& view, Detail detail) {
  put_land_path(string_sink(out), view, detail);
}

void append_lakes_path(std::string& out, const LandFrame& view, Detail detail) {
  put_lakes_path(string_sink(out), view, detail);
}

void append_borders_path(std::string& out, const LandFrame& view, Detail detail) {
  put_borders_path(string_sink(out), view, detail);
}

void put_borders_path(PathSink sink, const LandFrame& view, Detail detail) {
  const LandOutlines& lines =
      detail != Detail::FOR_VIEW || narrow(view) ? BORDERS_50M : BORDERS_110M;
  if (view.place != nullptr) {
    put_polar_outlines<Shape::LINE>(sink, view, lines);
    return;
  }
  const GeoBox cut = cut_box(view);
  const TenthsGrid grid(view);
  PathWriter path(sink);
  const auto inside = [&](const GeoPoint& p) {
    return p.longitude >= cut.west && p.longitude <= cut.east && p.latitude >= cut.south &&
           p.latitude <= cut.north;
  };
  for (size_t r = 0; r < lines.ring_count; ++r) {
    const GeoBox box = land_ring_box(lines, r);
    if (lines.ring_sizes[r] < 2 || box.north < cut.south || box.south > cut.north) continue;
    std::vector<GeoPoint> line;
    for (const double turn : {-360.0, 0.0, 360.0}) {
      if (box.east + turn < cut.west || box.west + turn > cut.east) continue;
      // Most lines lie wholly in the view: every segment is drawn, as the
      // points are read.
      if (line.empty() && turned_within(box, turn, cut)) {
        put_whole_outline<Shape::LINE>(path, grid, lines, r, turn);
        continue;
      }
      if (line.empty()) line = land_ring(lines, r);
      // A segment is drawn when either end is near the view; the map's
      // frame cuts what lies beyond.
      bool drawing = false;
      bool first = true;
      long long x = 0;
      long long y = 0;
      for (size_t i = 0; i < line.size(); ++i) {
        GeoPoint point = line[i];
        point.longitude += turn;
        const bool near =
            inside(point) ||
            (i + 1 < line.size() && inside({line[i + 1].longitude + turn, line[i + 1].latitude}));
        const bool from_near =
            i > 0 && inside({line[i - 1].longitude + turn, line[i - 1].latitude});
        if (!near && !from_near) {
          if (drawing && first) path.no_step();
          drawing = false;
          continue;
        }
        const long long px = grid.x(point.longitude);
        const long long py = grid.y(point.latitude);
        if (!drawing) {
          path.move(px, py);
          drawing = true;
          first = true;
        } else if (std::llabs(px - x) >= LEAST_STEP_TENTHS ||
                   std::llabs(py - y) >= LEAST_STEP_TENTHS || i + 1 == line.size()) {
          path.step(px - x, py - y, first);
          first = false;
        } else {
          continue;
        }
        x = px;
        y = py;
      }
      if (drawing && first) path.no_step();
    }
  }
}
