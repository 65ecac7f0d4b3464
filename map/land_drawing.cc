#include "land_drawing.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "composed_text.h"
#include "decimal_texts.h"
#include "map_text.h"

namespace {

constexpr double CUT_MARGIN_PIXELS = 3.0;
constexpr long long TENTHS = 10;
// Points closer than this to the last one drawn add nothing to see.
constexpr long long LEAST_STEP_TENTHS = 3;

// The outlines' digits (the base64 alphabet) and their values, -1 for any
// other byte.
constexpr std::array<int8_t, 256> DIGIT_VALUES = [] {
  std::array<int8_t, 256> values{};
  for (auto& value : values) value = -1;
  for (int c = 'A'; c <= 'Z'; ++c) values[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'A');
  for (int c = 'a'; c <= 'z'; ++c) values[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'a' + 26);
  for (int c = '0'; c <= '9'; ++c) values[static_cast<size_t>(c)] = static_cast<int8_t>(c - '0' + 52);
  values['+'] = 62;
  values['/'] = 63;
  return values;
}();

int digit_value(char c) { return DIGIT_VALUES[static_cast<uint8_t>(c)]; }

// A step of one digit (no continuation bit) decoded whole, by its byte;
// NOT_ONE_DIGIT for every other byte.
constexpr int8_t NOT_ONE_DIGIT = INT8_MIN;
constexpr std::array<int8_t, 256> ONE_DIGIT_STEPS = [] {
  std::array<int8_t, 256> steps{};
  for (size_t c = 0; c < steps.size(); ++c) {
    const int value = DIGIT_VALUES[c];
    steps[c] = value >= 0 && (value & 32) == 0
                   ? static_cast<int8_t>((value & 1) != 0 ? -(value >> 1) - 1 : value >> 1)
                   : NOT_ONE_DIGIT;
  }
  return steps;
}();

struct DigitReader {
  const char* at;

  long long next() {
    // Most steps are one digit; the loop below reads those alike.
    const int8_t one_digit = ONE_DIGIT_STEPS[static_cast<uint8_t>(*at)];
    if (one_digit != NOT_ONE_DIGIT) {
      ++at;
      return one_digit;
    }
    unsigned long long zigzag = 0;
    int shift = 0;
    while (*at != '\0' && shift < 60) {
      const int value = digit_value(*at++);
      if (value < 0) break;
      zigzag |= static_cast<unsigned long long>(value & 31) << shift;
      shift += 5;
      if ((value & 32) == 0) break;
    }
    return decoded(zigzag);
  }

  static long long decoded(unsigned long long zigzag) {
    const auto half = static_cast<long long>(zigzag >> 1);
    return (zigzag & 1) != 0 ? -half - 1 : half;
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

// One edge of Sutherland-Hodgman: keeps what lies on the inner side.
template <typename Inside, typename Cross>
std::vector<GeoPoint> clip_edge(const std::vector<GeoPoint>& ring, Inside inside, Cross cross) {
  std::vector<GeoPoint> out;
  if (ring.empty()) return out;
  out.reserve(ring.size() + 4);
  GeoPoint previous = ring.back();
  bool previous_in = inside(previous);
  for (const GeoPoint& point : ring) {
    const bool in = inside(point);
    if (in != previous_in) out.push_back(cross(previous, point));
    if (in) out.push_back(point);
    previous = point;
    previous_in = in;
  }
  return out;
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

// Path data composed in a buffer of its own and appended to the document's
// text in pieces.
class PathWriter {
 public:
  explicit PathWriter(PathSink sink) : sink_(sink) {}
  PathWriter(const PathWriter&) = delete;
  PathWriter& operator=(const PathWriter&) = delete;
  ~PathWriter() { flush(); }

  // "Mx y" and the start of the relative steps after it.
  void move(long long x, long long y) {
    make_room();
    *at_++ = 'M';
    put_tenths(x);
    *at_++ = ' ';
    put_tenths(y);
    *at_++ = 'l';
  }
  // "dx dy" in tenths, with the space SVG needs before a number that
  // starts with a digit.
  void step(long long dx, long long dy, bool first) {
    make_room();
    if (!first && dx >= 0) *at_++ = ' ';
    put_tenths(dx);
    if (dy >= 0) *at_++ = ' ';
    put_tenths(dy);
  }
  void no_step() {
    make_room();
    at_ = put_literal(at_, "0 0");
  }
  void close() {
    make_room();
    *at_++ = 'z';
  }

 private:
  // The most one call above writes, with put_decimal's spare bytes.
  static constexpr size_t CALL_MOST = 96;

  void make_room() {
    if (static_cast<size_t>(buffer_ + sizeof buffer_ - at_) < CALL_MOST) flush();
  }
  void flush() {
    if (at_ != buffer_) sink_.put(sink_.context, buffer_, static_cast<size_t>(at_ - buffer_));
    at_ = buffer_;
  }
  void put_tenths(long long tenths) {
    uint64_t magnitude = static_cast<uint64_t>(tenths);
    if (tenths < 0) {
      *at_++ = '-';
      magnitude = 0 - magnitude;
    }
    if (magnitude < SHORT_TENTHS) {  // most steps
      const TenthsText& text = SHORT_TENTHS_TEXTS[magnitude];
      std::memcpy(at_, &text, sizeof text);
      at_ += text.length;
      return;
    }
    at_ = put_decimal(at_, magnitude / TENTHS);
    if (magnitude % TENTHS != 0) {
      *at_++ = '.';
      *at_++ = static_cast<char>('0' + magnitude % TENTHS);
    }
  }

  PathSink sink_;
  char buffer_[8192];
  char* at_ = buffer_;
};

bool narrow(const MapView& view) {
  const double middle = (view.south + view.north) / 2.0;
  const double across = (view.east - view.west) * std::cos(middle * std::numbers::pi / 180.0);
  return across < NARROW_VIEW_DEGREES;
}

// Tenths of a pixel from the view's top left corner.
class TenthsGrid {
 public:
  // The view's values held here, where no write of path text can reach
  // them, the same values in the same expressions.
  explicit TenthsGrid(const MapView& view)
      : west_(view.west), across_(view.east - view.west), width_(view.width),
        north_(view.north), down_(view.north - view.south), height_(view.height) {}

  long long x(double longitude) const {
    return rounded((longitude - west_) / across_ * width_ * static_cast<double>(TENTHS));
  }
  long long y(double latitude) const {
    return rounded((north_ - latitude) / down_ * height_ * static_cast<double>(TENTHS));
  }

 private:
  double west_, across_, width_, north_, down_, height_;
};

// The view's box widened by the cut margin, in degrees.
GeoBox cut_box(const MapView& view) {
  const double lon_per_pixel = (view.east - view.west) / view.width;
  const double lat_per_pixel = (view.north - view.south) / view.height;
  return {view.south - CUT_MARGIN_PIXELS * lat_per_pixel, view.north + CUT_MARGIN_PIXELS * lat_per_pixel,
          view.west - CUT_MARGIN_PIXELS * lon_per_pixel, view.east + CUT_MARGIN_PIXELS * lon_per_pixel};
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
  DigitReader reader{land.rings[r]};
  long long x = 0;
  long long y = 0;
  for (uint32_t p = 0; p < size; ++p) {
    x += reader.next();
    y += reader.next();
    take(GeoPoint{static_cast<double>(x) * scale_x + translate_x,
                  static_cast<double>(y) * scale_y + translate_y});
  }
}

// One ring's path from its points in order: "M" at the first, then the
// steps to each point that moves far enough from the last one drawn.
class RingPath {
 public:
  RingPath(PathWriter& path, const TenthsGrid& grid) : path_(path), grid_(grid) {}

  void add(const GeoPoint& point) {
    const long long px = grid_.x(point.longitude);
    const long long py = grid_.y(point.latitude);
    if (!started_) {
      path_.move(px, py);
      started_ = true;
    } else if (std::llabs(px - x_) < LEAST_STEP_TENTHS && std::llabs(py - y_) < LEAST_STEP_TENTHS) {
      return;
    } else {
      path_.step(px - x_, py - y_, first_);
      first_ = false;
    }
    x_ = px;
    y_ = py;
  }

  void close() {
    if (first_) path_.no_step();
    path_.close();
  }

 private:
  PathWriter& path_;
  const TenthsGrid& grid_;
  long long x_ = 0;
  long long y_ = 0;
  bool started_ = false;
  bool first_ = true;
};

void put_rings_path(PathSink sink, const MapView& view, const LandOutlines& land) {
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
      RingPath drawn(path, grid);
      // Most rings lie wholly in the view: their box holds every point
      // (the grid's box, mapped as the points are), so that clipping would
      // give them back as they are, and they are drawn as they are read.
      if (ring.empty() && box.west + turn >= cut.west && box.east + turn <= cut.east &&
          box.south >= cut.south && box.north <= cut.north) {
        for_each_ring_point(land, r, [&](GeoPoint point) {
          if (turn != 0) point.longitude += turn;
          drawn.add(point);
        });
        drawn.close();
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
      if (!within) clipped = clip_ring(*placed, cut.west, cut.east, cut.south, cut.north);
      const std::vector<GeoPoint>& part = within ? *placed : clipped;
      if (part.size() < 3) continue;
      for (const GeoPoint& point : part) drawn.add(point);
      drawn.close();
    }
  }
}

PathSink string_sink(std::string& out) {
  return {&out, [](void* context, const char* text, size_t length) {
            static_cast<std::string*>(context)->append(text, length);
          }};
}

}  // namespace

bool narrow_view(const MapView& view) { return narrow(view); }

const LandOutlines& land_for_view(const MapView& view) {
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
  std::vector<GeoPoint> out = clip_edge(
      ring, [&](const GeoPoint& p) { return p.longitude >= west; },
      [&](const GeoPoint& a, const GeoPoint& b) { return crossing_x(a, b, west); });
  out = clip_edge(
      out, [&](const GeoPoint& p) { return p.longitude <= east; },
      [&](const GeoPoint& a, const GeoPoint& b) { return crossing_x(a, b, east); });
  out = clip_edge(
      out, [&](const GeoPoint& p) { return p.latitude >= south; },
      [&](const GeoPoint& a, const GeoPoint& b) { return crossing_y(a, b, south); });
  out = clip_edge(
      out, [&](const GeoPoint& p) { return p.latitude <= north; },
      [&](const GeoPoint& a, const GeoPoint& b) { return crossing_y(a, b, north); });
  return out;
}

void put_land_path(PathSink sink, const MapView& view, Detail detail) {
  put_rings_path(sink, view, detail == Detail::FINEST || narrow(view) ? LAND_50M : LAND_110M);
}

void put_lakes_path(PathSink sink, const MapView& view, Detail detail) {
  put_rings_path(sink, view, detail == Detail::FINEST || narrow(view) ? LAKES_50M : LAKES_110M);
}

void append_land_path(std::string& out, const MapView& view, Detail detail) {
  put_land_path(string_sink(out), view, detail);
}

void append_lakes_path(std::string& out, const MapView& view, Detail detail) {
  put_lakes_path(string_sink(out), view, detail);
}

void append_borders_path(std::string& out, const MapView& view, Detail detail) {
  put_borders_path(string_sink(out), view, detail);
}

void put_borders_path(PathSink sink, const MapView& view, Detail detail) {
  const LandOutlines& lines = detail == Detail::FINEST || narrow(view) ? BORDERS_50M : BORDERS_110M;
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
        const bool near = inside(point) ||
                          (i + 1 < line.size() && inside({line[i + 1].longitude + turn, line[i + 1].latitude}));
        const bool from_near = i > 0 && inside({line[i - 1].longitude + turn, line[i - 1].latitude});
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
        } else if (std::llabs(px - x) >= LEAST_STEP_TENTHS || std::llabs(py - y) >= LEAST_STEP_TENTHS ||
                   i + 1 == line.size()) {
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
