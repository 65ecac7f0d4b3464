#include "label_layout.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Advance widths in em of DejaVu Sans, the wider of the two faces that
// Debian's renderers take for sans-serif, for what idents hold; anything
// else is taken as a full em.
constexpr double DIGIT_EM = 0.637;
constexpr double UPPER_EM[26] = {
    0.685, 0.687, 0.699, 0.771, 0.633, 0.576, 0.775, 0.753, 0.295, 0.295, 0.657, 0.558, 0.863,
    0.749, 0.788, 0.604, 0.788, 0.695, 0.635, 0.612, 0.733, 0.685, 0.989, 0.686, 0.612, 0.686};
constexpr double SPACE_EM = 0.318;
constexpr double OTHER_EM = 1.0;
// DejaVu Sans Bold, for the title: its digits, capitals and small letters,
// its space and the narrow marks a title holds; anything else a full em.
constexpr double BOLD_DIGIT_EM = 0.696;
constexpr double BOLD_UPPER_EM[26] = {
    0.774, 0.762, 0.734, 0.830, 0.683, 0.683, 0.821, 0.837, 0.372, 0.372, 0.775, 0.637, 0.995,
    0.837, 0.850, 0.733, 0.850, 0.770, 0.720, 0.682, 0.812, 0.774, 1.103, 0.771, 0.724, 0.725};
constexpr double BOLD_LOWER_EM[26] = {
    0.675, 0.716, 0.593, 0.716, 0.678, 0.435, 0.716, 0.712, 0.343, 0.343, 0.665, 0.343, 1.042,
    0.712, 0.687, 0.716, 0.716, 0.493, 0.595, 0.478, 0.712, 0.652, 0.924, 0.645, 0.652, 0.582};
constexpr double BOLD_SPACE_EM = 0.348;
constexpr double BOLD_MARK_EM = 0.5;  // . , : - _ / ( ) and the degree and middle dot
// Room for hinting and rounding in a renderer.
constexpr double WIDTH_MARGIN = 1.04;

// Cells of a square grid by their key, each with a count and a list of
// entries (the index of a box or point each): open addressing over a table
// twice the cells at least, as no standard map comes as cheap. What the
// lists hold matters to the callers, never their order.
class CellTable {
 public:
  struct Cell {
    int64_t key = 0;
    int32_t count = 0;
    int32_t first = -1;  // the latest entry, -1 for none
    bool used = false;
  };

  explicit CellTable(size_t expected) { resize(expected * 2 + 16); }

  const Cell* find(int64_t key) const {
    for (size_t slot = home(key);; slot = (slot + 1) & mask_) {
      const Cell& cell = cells_[slot];
      if (!cell.used) return nullptr;
      if (cell.key == key) return &cell;
    }
  }

  Cell& at(int64_t key) {
    if (2 * (used_ + 1) > cells_.size()) resize(cells_.size() * 2);
    size_t slot = home(key);
    while (cells_[slot].used && cells_[slot].key != key) slot = (slot + 1) & mask_;
    Cell& cell = cells_[slot];
    if (!cell.used) {
      cell.used = true;
      cell.key = key;
      ++used_;
    }
    return cell;
  }

  void add_entry(int64_t key, size_t index) {
    Cell& cell = at(key);
    entries_.push_back({index, cell.first});
    cell.first = static_cast<int32_t>(entries_.size() - 1);
  }

  // Calls take(index) for each entry of the cell until it returns false;
  // false when it did.
  template <typename Take>
  bool each_entry(const Cell& cell, Take take) const {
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
    std::vector<Cell> old = std::move(cells_);
    cells_.assign(size, Cell{});
    mask_ = size - 1;
    shift_ = 64 - bits;
    used_ = 0;
    for (const Cell& cell : old) {
      if (!cell.used) continue;
      size_t slot = home(cell.key);
      while (cells_[slot].used) slot = (slot + 1) & mask_;
      cells_[slot] = cell;
      ++used_;
    }
  }

  std::vector<Cell> cells_;
  std::vector<Entry> entries_;
  size_t mask_ = 0;
  int shift_ = 60;
  size_t used_ = 0;
};

// Boxes by the cells of a square grid they touch.
class BoxGrid {
 public:
  BoxGrid(double cell, size_t expected) : cell_(cell), cells_(expected) {}

  void add(const LabelBox& box) {
    const size_t index = boxes_.size();
    boxes_.push_back(box);
    visit(box, [&](int64_t key) {
      cells_.add_entry(key, index);
      return true;
    });
  }

  bool free(const LabelBox& box) const {
    return visit(box, [&](int64_t key) {
      const CellTable::Cell* found = cells_.find(key);
      if (found == nullptr) return true;
      return cells_.each_entry(*found, [&](size_t i) { return !box.overlaps(boxes_[i]); });
    });
  }

 private:
  template <typename Visit>
  bool visit(const LabelBox& box, Visit visit_cell) const {
    const auto first_x = static_cast<int64_t>(std::floor(box.left / cell_));
    const auto last_x = static_cast<int64_t>(std::floor(box.right / cell_));
    const auto first_y = static_cast<int64_t>(std::floor(box.top / cell_));
    const auto last_y = static_cast<int64_t>(std::floor(box.bottom / cell_));
    for (int64_t gy = first_y; gy <= last_y; ++gy) {
      for (int64_t gx = first_x; gx <= last_x; ++gx) {
        if (!visit_cell(gy * (int64_t{1} << 32) + gx)) return false;
      }
    }
    return true;
  }

  double cell_;
  std::vector<LabelBox> boxes_;
  CellTable cells_;
};

int64_t cell_key(double x, double y, double cell) {
  return static_cast<int64_t>(std::floor(y / cell)) * (int64_t{1} << 32) +
         static_cast<int64_t>(std::floor(x / cell));
}

}  // namespace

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
  const double height = LABEL_ASCENT + LABEL_DESCENT;
  const double left = place.across > 0   ? spot.x + reach
                      : place.across < 0 ? spot.x - reach - width
                                         : spot.x - width / 2;
  const double top = place.down > 0   ? spot.y + reach
                     : place.down < 0 ? spot.y - reach - height
                                      : spot.y - height / 2;
  return {left, top, left + width, top + height};
}

std::vector<int> place_labels(const std::vector<LabelSpot>& spots,
                              const std::vector<LabelBox>& obstacles, double width,
                              double height) {
  BoxGrid taken(4 * LABEL_FONT_SIZE, 2 * (obstacles.size() + spots.size()));
  for (const LabelBox& box : obstacles) taken.add(box);
  std::vector<int> chosen(spots.size(), -1);
  for (size_t i = 0; i < spots.size(); ++i) {
    if (spots[i].width <= 0) continue;
    for (int p = 0; p < LABEL_PLACE_COUNT; ++p) {
      const LabelBox box = label_box(spots[i], LABEL_PLACES[p]);
      if (box.left < 0 || box.top < 0 || box.right > width || box.bottom > height) continue;
      if (!taken.free(box)) continue;
      chosen[i] = p;
      taken.add(box);
      break;
    }
  }
  return chosen;
}

Thinning thin_symbols(const std::vector<MapPoint>& points) {
  Thinning thinning;
  thinning.whole.assign(points.size(), false);
  thinning.crowd.assign(points.size(), 0);
  const double cell = SYMBOL_SPACING;
  CellTable cells(points.size());
  for (const MapPoint& p : points) ++cells.at(cell_key(p.x, p.y, cell)).count;
  for (size_t i = 0; i < points.size(); ++i) {
    const MapPoint& p = points[i];
    bool free = true;
    int near = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int64_t key = cell_key(p.x + dx * cell, p.y + dy * cell, cell);
        const CellTable::Cell* found = cells.find(key);
        if (found == nullptr) continue;
        near += found->count;
        if (!free) continue;
        free = cells.each_entry(*found, [&](size_t other) {
          const double across = points[other].x - p.x;
          const double down = points[other].y - p.y;
          // hypot is never below the larger leg: only a point nearer than
          // the spacing on both axes needs it.
          if (std::fabs(across) >= SYMBOL_SPACING || std::fabs(down) >= SYMBOL_SPACING) return true;
          return !(std::hypot(across, down) < SYMBOL_SPACING);
        });
      }
    }
    thinning.crowd[i] = near;
    if (free) {
      thinning.whole[i] = true;
      cells.add_entry(cell_key(p.x, p.y, cell), i);
    }
  }
  return thinning;
}
