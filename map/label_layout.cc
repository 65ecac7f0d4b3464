#include "label_layout.h"

#include <iterator>

namespace {

// A label's box: characters of a sans-serif face are about 0.62 em wide,
// the text stands 0.75 em above its baseline and 0.25 em below.
constexpr double CHARACTER_EM = 0.62;
constexpr double ASCENT_EM = 0.75;
constexpr double DESCENT_EM = 0.25;
// Half the side of the square a symbol covers.
constexpr double SYMBOL_HALF = 6;

struct Box {
  double left, top, right, bottom;

  bool overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
};

Box label_box(const LabelSpot& spot, const LabelPlace& place) {
  const double width = spot.characters * CHARACTER_EM * LABEL_FONT_SIZE;
  const double anchor_x = spot.x + place.dx_em * LABEL_FONT_SIZE;
  const double baseline = spot.y + place.dy_em * LABEL_FONT_SIZE;
  const double left = place.anchor > 0 ? anchor_x : place.anchor < 0 ? anchor_x - width
                                                                      : anchor_x - width / 2;
  return {left, baseline - ASCENT_EM * LABEL_FONT_SIZE, left + width,
          baseline + DESCENT_EM * LABEL_FONT_SIZE};
}

}  // namespace

const LabelPlace LABEL_PLACES[] = {
    {0.75, 0.35, 1},   {-0.75, 0.35, -1},  {0, -0.85, 0},     {0, 1.4, 0},
    {0.55, -0.45, 1},  {0.55, 1.15, 1},    {-0.55, -0.45, -1}, {-0.55, 1.15, -1},
};
const int LABEL_PLACE_COUNT = static_cast<int>(std::size(LABEL_PLACES));

std::vector<int> place_labels(const std::vector<LabelSpot>& spots, double width, double height) {
  std::vector<Box> taken;
  taken.reserve(spots.size() * 2);
  for (const LabelSpot& spot : spots) {
    taken.push_back({spot.x - SYMBOL_HALF, spot.y - SYMBOL_HALF, spot.x + SYMBOL_HALF,
                     spot.y + SYMBOL_HALF});
  }
  std::vector<int> chosen(spots.size(), -1);
  for (size_t i = 0; i < spots.size(); ++i) {
    if (spots[i].characters == 0) continue;
    for (int p = 0; p < LABEL_PLACE_COUNT; ++p) {
      const Box box = label_box(spots[i], LABEL_PLACES[p]);
      if (box.left < 0 || box.top < 0 || box.right > width || box.bottom > height) continue;
      bool free = true;
      for (const Box& other : taken) {
        if (box.overlaps(other)) {
          free = false;
          break;
        }
      }
      if (free) {
        chosen[i] = p;
        taken.push_back(box);
        break;
      }
    }
  }
  return chosen;
}
