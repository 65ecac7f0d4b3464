// Where the ident labels go: beside each symbol, never over another label
// or symbol, inside the map; a station with no free place gets no label.
#pragma once

#include <cstddef>
#include <vector>

// Font size of the labels, in pixels; their places are given in em, so
// that a page which scales the font keeps the labels beside their symbols.
constexpr double LABEL_FONT_SIZE = 11;
// Labels are drawn only when the map holds no more stations than this.
constexpr size_t MOST_LABELLED_STATIONS = 300;

struct LabelPlace {
  double dx_em;     // from the station to the text's anchor
  double dy_em;     // from the station to the baseline
  int anchor;       // -1 end, 0 middle, 1 start (text-anchor)
};

// Tried in this order: right, left, above, below, then the corners.
extern const LabelPlace LABEL_PLACES[];
extern const int LABEL_PLACE_COUNT;

struct LabelSpot {
  double x = 0;  // the station, in map pixels
  double y = 0;
  int characters = 0;  // of its ident
};

// For each spot, the index of its place in LABEL_PLACES, or -1 for none.
// Spots are served in order.
std::vector<int> place_labels(const std::vector<LabelSpot>& spots, double width, double height);
