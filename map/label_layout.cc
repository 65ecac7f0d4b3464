#include "label_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Advance widths in em of DejaVu Sans, the wider of the two faces that
// Debian's renderers take for sans-serif, for what idents hold; anything
// else is taken as a full em.
constexpr double DIGIT_EM = 0.637;
constexpr double UPPER_EM[26] = {0.685, 0.687, 0.699, 0.771, 0.633, 0.576, 0.775, 0.753, 0.295,
                                 0.295, 0.657, 0.558, 0.863, 0.749, 0.788, 0.604, 0.788, 0.695,
                                 0.635, 0.612, 0.733, 0.685, 0.989, 0.686, 0.612, 0.686};
constexpr double SPACE_EM = 0.318;
constexpr double OTHER_EM = 1.0;
// DejaVu Sans Bold, for the title: its digits, capitals and small letters,
// its space and the narrow marks a title holds; anything else a full em.
constexpr double BOLD_DIGIT_EM = 0.696;
constexpr double BOLD_UPPER_EM[26] = {0.774, 0.762, 0.734, 0.830, 0.683, 0.683, 0.821, 0.837, 0.372,
                                      0.372, 0.775, 0.637, 0.995, 0.837, 0.850, 0.733, 0.850, 0.770,
                                      0.720, 0.682, 0.812, 0.774, 1.103, 0.771, 0.724, 0.725};
constexpr double BOLD_LOWER_EM[26] = {0.675, 0.716, 0.593, 0.716, 0.678, 0.435, 0.716, 0.712, 0.343,
                                      0.343, 0.665, 0.343, 1.042, 0.712, 0.687, 0.716, 0.716, 0.493,
                                      0.595, 0.478, 0.712, 0.652, 0.924, 0.645, 0.652, 0.582};
constexpr double BOLD_SPACE_EM = 0.348;
constexpr double BOLD_MARK_EM = 0.5;  // . , : - _ / ( ) and the degree and middle dot
// Room for hinting and rounding in a renderer.
constexpr double WIDTH_MARGIN = 1.04;

// floor(value) as an integer without a call of the library: the
// truncation, one less for a negative value with a fraction. The same as
// static_cast<int64_t>(std::floor(value)) wherever that is defined.
int64_t floor_to_int(double value) {
  const auto truncated = static_cast<int64_t>(value);
  return truncated - (static_cast<double>(truncated) > value ? 1 : 0);
}

// A cell of a square grid: how many points lie in it, and the latest of
// its entries (-1 for none).
struct GridCell {
  int32_t count = 0;
  int32_t first = -1;
};

// The entries of the cells (the index of a box or point each), a list a
// cell through one vector. What the lists hold matters to the callers,
// never their order.
class CellEntries {
 public:
  void reserve(size_t entries) { entries_.reserve(entries); }
  void add(GridCell& cell, size_t index) {
    entries_.push_back({index, cell.first});
    cell.first = static_cast<int32_t>(entries_.size() - 1);
  }

  // Calls take(index) for each entry of the cell until it returns false;
  // false when it did.
  template <typename Take>
  bool each(const GridCell& cell, Take take) const {
    for (int32_t e = cell.first; e >= 0; e = entries_[static_cast<size_t>(e)].next) {
      if (!take(entries_[static_cast<size_t>(e)].index)) return false;
    }
    return true;
  }

 private:
  struct Entry {
    size_t index;
    int32_t next;
  };
  std::vector<Entry> entries_;
};

// The cells of a grid by column and row, in a table over the columns and
// rows that the points take, which is most maps: a column and a row outside
// have no points.
class DenseCells {
 public:
  DenseCells(int64_t first_column, int64_t first_row, uint64_t columns, uint64_t rows)
      : first_column_(first_column),
        first_row_(first_row),
        columns_(columns),
        rows_(rows),
        cells_(columns * rows) {}

  const GridCell* find(int64_t column, int64_t row) const {
    const auto x = static_cast<uint64_t>(column - first_column_);
    const auto y = static_cast<uint64_t>(row - first_row_);
    if (x >= columns_ || y >= rows_) return nullptr;
    return &cells_[y * columns_ + x];
  }

  // Only within the columns and rows of the table.
  GridCell& at(int64_t column, int64_t row) {
    return cells_[static_cast<uint64_t>(row - first_row_) * columns_ +
                  static_cast<uint64_t>(column - first_column_)];
  }

  // Once the counts are in: the sums of the counts of every cell up to and
  // including each, a column and a row more each way with none, so that
  // the count of any 3 x 3 cells is four looks.
  void sum_counts() {
    const uint64_t width = columns_ + 3;
    sums_.assign(width * (rows_ + 3), 0);
    for (uint64_t y = 0; y < rows_; ++y) {
      int32_t row_sum = 0;
      for (uint64_t x = 0; x < columns_; ++x) {
        row_sum += cells_[y * columns_ + x].count;
        sums_[(y + 2) * width + x + 2] = sums_[(y + 1) * width + x + 2] + row_sum;
      }
      for (uint64_t x = columns_; x < columns_ + 1; ++x)
        sums_[(y + 2) * width + x + 2] = sums_[(y + 2) * width + x + 1];
    }
    for (uint64_t x = 0; x < width; ++x)
      sums_[(rows_ + 2) * width + x] = sums_[(rows_ + 1) * width + x];
  }

  // The count of the points in the 3 x 3 cells about the given one.
  int32_t count_around(int64_t column, int64_t row) const {
    const uint64_t width = columns_ + 3;
    const auto x = static_cast<uint64_t>(column - first_column_);
    const auto y = static_cast<uint64_t>(row - first_row_);
    return sums_[(y + 3) * width + x + 3] - sums_[y * width + x + 3] - sums_[(y + 3) * width + x] +
           sums_[y * width + x];
  }

 private:
  int64_t first_column_;
  int64_t first_row_;
  uint64_t columns_;
  uint64_t rows_;
  std::vector<GridCell> cells_;
  std::vector<int32_t> sums_;
};

// The cells of a grid by column and row, only those that hold a point:
// open addressing over a table twice the cells at least, as no standard
// map comes as cheap. For points spread over far more cells than there
// are points.
class CellTable {
 public:
  explicit CellTable(size_t expected) { resize(expected * 2 + 16); }

  const GridCell* find(int64_t column, int64_t row) const {
    const int64_t key = key_of(column, row);
    for (size_t slot = home(key);; slot = (slot + 1) & mask_) {
      const Slot& found = slots_[slot];
      if (!found.used) return nullptr;
      if (found.key == key) return &found.cell;
    }
  }

  void sum_counts() {}

  int32_t count_around(int64_t column, int64_t row) const {
    int32_t count = 0;
    for (int64_t y = row - 1; y <= row + 1; ++y) {
      for (int64_t x = column - 1; x <= column + 1; ++x) {
        if (const GridCell* found = find(x, y)) count += found->count;
      }
    }
    return count;
  }

  GridCell& at(int64_t column, int64_t row) {
    const int64_t key = key_of(column, row);
    if (2 * (used_ + 1) > slots_.size()) resize(slots_.size() * 2);
    size_t slot = home(key);
    while (slots_[slot].used && slots_[slot].key != key) slot = (slot + 1) & mask_;
    Slot& found = slots_[slot];
    if (!found.used) {
      found.used = true;
      found.key = key;
      ++used_;
    }
    return found.cell;
  }

 private:
  struct Slot {
    int64_t key = 0;
    GridCell cell;
    bool used = false;
  };

  static int64_t key_of(int64_t column, int64_t row) { return row * (int64_t{1} << 32) + column; }

  size_t home(int64_t key) const {
    return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void resize(size_t least) {
    size_t size = 16;
    int bits = 4;
    while (size < least) {
      size *= 2;
      ++bits;
    }
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - bits;
    used_ = 0;
    for (const Slot& filled : old) {
      if (!filled.used) continue;
      size_t slot = home(filled.key);
      while (slots_[slot].used) slot = (slot + 1) & mask_;
      slots_[slot] = filled;
      ++used_;
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 60;
  size_t used_ = 0;
};

// Boxes by the cells of a square grid they touch, for finding whether a box
// within width x height overlaps any of them. Boxes added may lie anywhere:
// a box outside takes the cells at the edge. Whether two boxes overlap
// needs a point of both, and a point's cell is in the range of cells of
// each box (a division rounds monotonically), so the answer never depends
// on the cells' size: they are about a label high, so that a look goes
// over few boxes, and grow where the grid would have many more cells than
// there are boxes.
class BoxGrid {
 public:
  BoxGrid(double width, double height, size_t expected) {
    const double most = 4.0 * static_cast<double>(expected) + 4096;
    cell_ = 1.5 * LABEL_FONT_SIZE;
    while ((std::floor(width / cell_) + 1) * (std::floor(height / cell_) + 1) > most) cell_ *= 2;
    last_column_ = std::floor(width / cell_);
    last_row_ = std::floor(height / cell_);
    columns_ = static_cast<size_t>(last_column_) + 1;
    cells_.assign(columns_ * (static_cast<size_t>(last_row_) + 1), GridCell{});
    boxes_.reserve(expected);
    entries_.reserve(2 * expected);
  }

  void add(const LabelBox& box) {
    const size_t index = boxes_.size();
    boxes_.push_back(box);
    const size_t first_x = place(box.left, last_column_), last_x = place(box.right, last_column_);
    const size_t first_y = place(box.top, last_row_), last_y = place(box.bottom, last_row_);
    for (size_t gy = first_y; gy <= last_y; ++gy) {
      for (size_t gx = first_x; gx <= last_x; ++gx) entries_.add(cells_[gy * columns_ + gx], index);
    }
  }

  bool free(const LabelBox& box) const {
    return none_hit(box, [&](const LabelBox& other) { return box.overlaps(other); });
  }

  // Whether `hit` says no of every box that overlaps this one (and of some
  // boxes near it).
  template <typename Hit>
  bool none_hit(const LabelBox& box, Hit hit) const {
    const size_t first_x = place(box.left, last_column_), last_x = place(box.right, last_column_);
    const size_t first_y = place(box.top, last_row_), last_y = place(box.bottom, last_row_);
    for (size_t gy = first_y; gy <= last_y; ++gy) {
      for (size_t gx = first_x; gx <= last_x; ++gx) {
        if (!entries_.each(cells_[gy * columns_ + gx], [&](size_t i) { return !hit(boxes_[i]); }))
          return false;
      }
    }
    return true;
  }

 private:
  // The column or row of a coordinate, kept within the grid (a coordinate
  // that is not a number in the first).
  size_t place(double coordinate, double last) const {
    const double at = std::min(last, std::max(0.0, coordinate / cell_));
    return static_cast<size_t>(static_cast<int64_t>(at));
  }

  double cell_ = 0;
  double last_column_ = 0;
  double last_row_ = 0;
  size_t columns_ = 0;
  std::vector<GridCell> cells_;
  std::vector<LabelBox> boxes_;
  CellEntries entries_;
};

// The column or row of the thinning's grid that a coordinate lies in.
int64_t spacing_cell(double coordinate) { return floor_to_int(coordinate / SYMBOL_SPACING); }

// a + b as their rounded sum and its error: the two add up to a + b exactly.
void two_sum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double b_part = sum - a;
  error = (a - (sum - b_part)) + (b - b_part);
}

// The sign of the exact sum of the terms: grown one term at a time into
// parts that add up to it exactly, nonoverlapping and the largest last
// (Shewchuk's Grow-Expansion), whose last part carries the sum's sign. Not
// a number has none (0).
template <size_t N>
int exact_sign(const double (&terms)[N]) {
  double parts[N];
  size_t count = 0;
  for (const double term : terms) {
    double carried = term;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
      double error = 0;
      two_sum(carried, parts[i], carried, error);
      if (error != 0) parts[kept++] = error;
    }
    if (carried != 0) parts[kept++] = carried;
    count = kept;
  }
  if (count == 0) return 0;
  return parts[count - 1] < 0 ? -1 : parts[count - 1] > 0 ? 1 : 0;
}

// The thinning with the cells in `cells`.
template <typename Cells>
void thin_in(const std::vector<MapPoint>& points, Cells& cells, Thinning& thinning) {
  for (const MapPoint& p : points) ++cells.at(spacing_cell(p.x), spacing_cell(p.y)).count;
  cells.sum_counts();
  CellEntries whole;
  for (size_t i = 0; i < points.size(); ++i) {
    const MapPoint& p = points[i];
    // The cells of the point moved a cell each way: the 3 x 3 cells about
    // its own, but where a rounding makes a move land beside that.
    const int64_t columns[3] = {spacing_cell(p.x - SYMBOL_SPACING), spacing_cell(p.x),
                                spacing_cell(p.x + SYMBOL_SPACING)};
    const int64_t rows[3] = {spacing_cell(p.y - SYMBOL_SPACING), spacing_cell(p.y),
                             spacing_cell(p.y + SYMBOL_SPACING)};
    int near = 0;
    if (columns[0] == columns[1] - 1 && columns[2] == columns[1] + 1 && rows[0] == rows[1] - 1 &&
        rows[2] == rows[1] + 1) {
      near = cells.count_around(columns[1], rows[1]);
    } else {
      for (const int64_t row : rows) {
        for (const int64_t column : columns) {
          if (const GridCell* found = cells.find(column, row)) near += found->count;
        }
      }
    }
    thinning.crowd[i] = near;
    // Whole symbols nearer than the spacing in any of them.
    const auto apart = [&](size_t other) {
      const double across = points[other].x - p.x;
      const double down = points[other].y - p.y;
      // The distance is never below the larger leg: only a point nearer
      // than the spacing on both axes needs it.
      if (std::fabs(across) >= SYMBOL_SPACING || std::fabs(down) >= SYMBOL_SPACING) return true;
      return !nearer_than(across, down, SYMBOL_SPACING);
    };
    // Every one of them, for the nearest, which a station not drawn whole
    // is counted with.
    int64_t nearest = -1;
    double nearest_across = 0, nearest_down = 0;
    const auto look = [&](size_t other) {
      if (apart(other)) return true;
      const double across = points[other].x - p.x;
      const double down = points[other].y - p.y;
      const int nearer =
          nearest < 0 ? -1 : compare_distances(across, down, nearest_across, nearest_down);
      if (nearer < 0 || (nearer == 0 && static_cast<int64_t>(other) < nearest)) {
        nearest = static_cast<int64_t>(other);
        nearest_across = across;
        nearest_down = down;
      }
      return true;
    };
    for (int k = 0; k < 9; ++k) {
      const GridCell* found = cells.find(columns[k % 3], rows[k / 3]);
      if (found != nullptr) whole.each(*found, look);
    }
    if (nearest < 0) {
      thinning.whole[i] = 1;
      whole.add(cells.at(columns[1], rows[1]), i);
    } else {
      thinning.lead[i] = static_cast<int32_t>(nearest);
    }
  }
}

// a * a as its rounded square and the error of that, exactly: Dekker's
// split into halves of 26 bits (for values far below overflow), whose
// products are exact. std::fma would give the error at once, but the C
// library of mingw-w64 rounds it. The two rounded products go through
// memory so that no compiler fuses them into what follows.
void two_square(double a, double& square, double& error) {
  constexpr double SPLIT = 134217729.0;  // 2^27 + 1
  volatile double rounded = a * a;
  volatile double scaled = SPLIT * a;
  square = rounded;
  const double c = scaled;
  const double high = c - (c - a);
  const double low = a - high;
  error = low * low - ((square - high * high) - 2 * high * low);
}

// nearer_than where the sum of the squares is too near the distance's
// square to tell: each square as its double and the error of that, and
// the sign of their sum less the distance's square. Out of line, as it is
// seldom needed.
[[gnu::noinline]] bool exactly_nearer(double across, double down, double distance) {
  double terms[6];
  two_square(across, terms[0], terms[1]);
  two_square(down, terms[2], terms[3]);
  two_square(distance, terms[4], terms[5]);
  terms[4] = -terms[4];
  terms[5] = -terms[5];
  return exact_sign(terms) < 0;
}

// compare_distances where the two sums of squares are too near to tell.
[[gnu::noinline]] int exact_difference(double across, double down, double other_across,
                                       double other_down) {
  double terms[8];
  two_square(across, terms[0], terms[1]);
  two_square(down, terms[2], terms[3]);
  two_square(other_across, terms[4], terms[5]);
  two_square(other_down, terms[6], terms[7]);
  for (int t = 4; t < 8; ++t) terms[t] = -terms[t];
  return exact_sign(terms);
}

// How far a point lies from a box: 0 within it.
double distance_to(const LabelBox& box, double x, double y) {
  const double across = std::max({box.left - x, 0.0, x - box.right});
  const double down = std::max({box.top - y, 0.0, y - box.bottom});
  return std::sqrt(across * across + down * down);
}

}  // namespace

bool nearer_than(double across, double down, double distance) {
  const double square = distance * distance;
  const double squares = across * across + down * down;
  // The sum of the squares (a few units in the last place off) decides
  // wherever it lies clear of the distance's square.
  if (squares < square * (1 - 1e-9)) return true;
  if (squares > square * (1 + 1e-9)) return false;
  return exactly_nearer(across, down, distance);
}

int compare_distances(double across, double down, double other_across, double other_down) {
  const double squares = across * across + down * down;
  const double others = other_across * other_across + other_down * other_down;
  if (squares < others * (1 - 1e-9)) return -1;
  if (squares > others * (1 + 1e-9)) return 1;
  return exact_difference(across, down, other_across, other_down);
}

std::string cluster_count_text(int64_t count) {
  if (count < 1000) return std::to_string(count);
  return std::to_string(count / 1000) + "k";
}

double cluster_font_size(std::string_view count_text) {
  return count_text.size() <= 2 ? CLUSTER_FONT_SIZE : CLUSTER_SMALL_FONT_SIZE;
}

double label_width(std::string_view ident) {
  double em = 0;
  for (size_t i = 0; i < ident.size(); ++i) {
    const auto c = static_cast<unsigned char>(ident[i]);
    if (c >= '0' && c <= '9') {
      em += DIGIT_EM;
    } else if (c >= 'A' && c <= 'Z') {
      em += UPPER_EM[c - 'A'];
    } else if (c == ' ') {
      em += SPACE_EM;
    } else if ((c & 0xC0) != 0x80) {
      em += OTHER_EM;  // the first byte of any other character
    }
  }
  return em * LABEL_FONT_SIZE * WIDTH_MARGIN;
}

double bold_text_width(std::string_view text, double font_size) {
  double em = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c >= '0' && c <= '9') {
      em += BOLD_DIGIT_EM;
    } else if (c >= 'A' && c <= 'Z') {
      em += BOLD_UPPER_EM[c - 'A'];
    } else if (c >= 'a' && c <= 'z') {
      em += BOLD_LOWER_EM[c - 'a'];
    } else if (c == ' ') {
      em += BOLD_SPACE_EM;
    } else if (std::string_view(".,:-_/()").find(static_cast<char>(c)) != std::string_view::npos ||
               (c == 0xC2 && (next == 0xB0 || next == 0xB7))) {
      em += BOLD_MARK_EM;  // U+00B0 and U+00B7 take two bytes, counted at the first
    } else if ((c & 0xC0) != 0x80) {
      em += OTHER_EM;
    }
  }
  return em * font_size * WIDTH_MARGIN;
}

LabelBox label_box(const LabelSpot& spot, const LabelPlace& place) {
  const double reach = SYMBOL_HALF + LABEL_GAP;
  const double width = spot.width + 2 * LABEL_PAD;
  const double height = spot.height > 0 ? spot.height : LABEL_ASCENT + LABEL_DESCENT;
  const double left = place.across > 0   ? spot.x + reach
                      : place.across < 0 ? spot.x - reach - width
                                         : spot.x - width / 2;
  const double top = place.down > 0   ? spot.y + reach
                     : place.down < 0 ? spot.y - reach - height
                                      : spot.y - height / 2;
  return {left, top, left + width, top + height};
}

std::vector<int> place_labels(const std::vector<LabelSpot>& spots,
                              const std::vector<LabelBox>& obstacles, double width, double height) {
  BoxGrid taken(width, height, obstacles.size() + spots.size());
  for (const LabelBox& box : obstacles) taken.add(box);
  // The stations as points, for keeping each label nearer its own.
  BoxGrid stations(width, height, spots.size());
  for (const LabelSpot& spot : spots) stations.add({spot.x, spot.y, spot.x, spot.y});
  // The first free place of a label of this spot's: its index, or -1.
  const auto first_free = [&](const LabelSpot& spot) {
    for (int p = 0; p < LABEL_PLACE_COUNT; ++p) {
      const LabelBox box = label_box(spot, LABEL_PLACES[p]);
      if (box.left < 0 || box.top < 0 || box.right > width || box.bottom > height) continue;
      if (!taken.free(box)) continue;
      // No other station nearer the box than its own, in exact arithmetic;
      // any such lies within the box grown by the own one's distance.
      const double own = distance_to(box, spot.x, spot.y);
      const LabelBox near{box.left - own, box.top - own, box.right + own, box.bottom + own};
      if (!stations.none_hit(near, [&](const LabelBox& other) {
            if (other.left == spot.x && other.top == spot.y) return false;
            return nearer_than(std::max({box.left - other.left, 0.0, other.left - box.right}),
                               std::max({box.top - other.top, 0.0, other.top - box.bottom}), own);
          }))
        continue;
      taken.add(box);
      return p;
    }
    return -1;
  };
  std::vector<int> chosen(spots.size(), -1);
  for (size_t i = 0; i < spots.size(); ++i) {
    if (spots[i].width <= 0) continue;
    chosen[i] = first_free(spots[i]);
    if (chosen[i] >= 0 || spots[i].short_width <= 0) continue;
    // No room for all it says: the ident alone.
    const int p = first_free({spots[i].x, spots[i].y, spots[i].short_width, 0, 0});
    if (p >= 0) chosen[i] = LABEL_PLACE_COUNT + p;
  }
  return chosen;
}

std::vector<int> clear_degree_labels(const std::vector<DegreeSpot>& labels,
                                     const std::vector<LabelBox>& obstacles, double width,
                                     double height) {
  BoxGrid taken(width, height, obstacles.size());
  for (const LabelBox& box : obstacles) taken.add(box);
  std::vector<LabelBox> placed;
  placed.reserve(labels.size());
  for (const DegreeSpot& label : labels) placed.push_back(label.box);
  std::vector<int> steps(labels.size(), -1);
  for (size_t i = 0; i < labels.size(); ++i) {
    for (int step = 0; step <= DEGREE_SLIDE_STEPS; ++step) {
      const double dx = step * DEGREE_SLIDE_STEP * labels[i].across;
      const double dy = step * DEGREE_SLIDE_STEP * labels[i].down;
      const LabelBox& own = labels[i].box;
      const LabelBox box{own.left + dx, own.top + dy, own.right + dx, own.bottom + dy};
      if (box.left < 0 || box.top < 0 || box.right > width || box.bottom > height) break;
      if (!taken.free(box)) continue;
      bool clear = true;
      for (size_t j = 0; j < placed.size() && clear; ++j)
        clear = j == i || !box.overlaps(placed[j]);
      if (!clear) continue;
      steps[i] = step;
      placed[i] = box;
      break;
    }
  }
  return steps;
}

std::vector<int32_t> give_way(const std::vector<MapPoint>& marks,
                              const std::vector<LabelBox>& covered) {
  std::vector<int32_t> into(marks.size(), -1);
  if (covered.empty()) return into;
  const auto under = [&](const MapPoint& p) {
    const LabelBox square{p.x - SYMBOL_HALF, p.y - SYMBOL_HALF, p.x + SYMBOL_HALF,
                          p.y + SYMBOL_HALF};
    return std::any_of(covered.begin(), covered.end(),
                       [&](const LabelBox& box) { return box.overlaps(square); });
  };
  std::vector<size_t> giving, clear;
  for (size_t i = 0; i < marks.size(); ++i) (under(marks[i]) ? giving : clear).push_back(i);
  for (const size_t i : giving) {
    int64_t nearest = -1;
    for (const size_t j : clear) {
      if (nearest >= 0 &&
          compare_distances(marks[j].x - marks[i].x, marks[j].y - marks[i].y,
                            marks[static_cast<size_t>(nearest)].x - marks[i].x,
                            marks[static_cast<size_t>(nearest)].y - marks[i].y) >= 0)
        continue;  // the clear ones go by priority: of two as near the earlier stays
      nearest = static_cast<int64_t>(j);
    }
    into[i] = static_cast<int32_t>(nearest);
  }
  return into;
}

Thinning thin_symbols(const std::vector<MapPoint>& points) {
  Thinning thinning;
  thinning.whole.assign(points.size(), 0);
  thinning.crowd.assign(points.size(), 0);
  thinning.lead.assign(points.size(), -1);
  if (points.empty()) return thinning;
  // The cells' range from the points' (the cell rounds monotonically).
  double least_x = points[0].x, most_x = least_x, least_y = points[0].y, most_y = least_y;
  for (const MapPoint& p : points) {
    least_x = std::min(least_x, p.x);
    most_x = std::max(most_x, p.x);
    least_y = std::min(least_y, p.y);
    most_y = std::max(most_y, p.y);
  }
  const int64_t first_column = spacing_cell(least_x), last_column = spacing_cell(most_x);
  const int64_t first_row = spacing_cell(least_y), last_row = spacing_cell(most_y);
  // A table of every cell where that takes no more than a few times the
  // room of the points; else the cells that hold points, by their keys.
  const uint64_t columns =
      static_cast<uint64_t>(last_column) - static_cast<uint64_t>(first_column) + 1;
  const uint64_t rows = static_cast<uint64_t>(last_row) - static_cast<uint64_t>(first_row) + 1;
  const uint64_t most = 4 * static_cast<uint64_t>(points.size()) + 65536;
  if (columns <= most && rows <= most && columns * rows <= most) {
    DenseCells cells(first_column, first_row, columns, rows);
    thin_in(points, cells, thinning);
  } else {
    CellTable cells(points.size());
    thin_in(points, cells, thinning);
  }
  return thinning;
}

LabelDetail label_detail_at(double miles_per_pixel) {
  if (miles_per_pixel <= BOX_LABEL_MILES) return LabelDetail::BOX;
  if (miles_per_pixel <= FREQUENCY_LABEL_MILES) return LabelDetail::FREQUENCY;
  return LabelDetail::IDENT;
}

std::string morse_code(std::string_view ident) {
  static constexpr const char* LETTERS[26] = {".-",   "-...", "-.-.", "-..",  ".",    "..-.", "--.",
                                              "....", "..",   ".---", "-.-",  ".-..", "--",   "-.",
                                              "---",  ".--.", "--.-", ".-.",  "...",  "-",    "..-",
                                              "...-", ".--",  "-..-", "-.--", "--.."};
  static constexpr const char* DIGITS[10] = {"-----", ".----", "..---", "...--", "....-",
                                             ".....", "-....", "--...", "---..", "----."};
  std::string code;
  for (const char c : ident) {
    const char* letter = nullptr;
    if (c >= 'A' && c <= 'Z') letter = LETTERS[c - 'A'];
    if (c >= 'a' && c <= 'z') letter = LETTERS[c - 'a'];
    if (c >= '0' && c <= '9') letter = DIGITS[c - '0'];
    if (letter == nullptr) continue;
    if (!code.empty()) code += ' ';
    code += letter;
  }
  return code;
}

double morse_width(std::string_view code) {
  double width = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i] == ' ') {
      width += MORSE_LETTER_GAP;
      continue;
    }
    width += code[i] == '-' ? MORSE_DASH : MORSE_DOT;
    if (i + 1 < code.size() && code[i + 1] != ' ') width += MORSE_GAP;
  }
  return width;
}
