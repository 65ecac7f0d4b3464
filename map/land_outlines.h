// The land the maps draw: Natural Earth outlines at two scales, compiled into
// the program (map/land_outlines.cc, written by tools/land_outlines.py), with
// its lakes and country borders.
#pragma once

#include <cstddef>
#include <cstdint>

// Rings of points on an integer grid: longitude = x * scale_x + translate_x,
// latitude = y * scale_y + translate_y. A ring is continuous in longitude
// (one across the 180th meridian goes on past 180 degrees), starts within
// [-180, 180) at its westernmost point, and one round a pole is closed along
// it. A ring's string holds its points one after another, each as the
// change of x and then of y from the one before (the first from 0, 0),
// zigzag-coded and written in base-64 digits of 5 bits, the sixth bit
// telling that more digits follow; a string for each ring.
struct LandOutlines {
  const uint32_t* ring_sizes;  // points of each ring
  const int32_t* ring_boxes;   // west, south, east, north of each ring, on the grid
  const char* const* rings;    // the points of each ring
  size_t ring_count;
  double scale_x, scale_y, translate_x, translate_y;
};

extern const LandOutlines LAND_110M;  // 1:110m, for wide views
extern const LandOutlines LAND_50M;   // 1:50m

// Natural Earth's lakes, rings as the land's (map/lakes_borders.cc, written
// by tools/lakes_borders.py), and its country borders: open lines in the
// same coding, each from its first point to its last.
extern const LandOutlines LAKES_110M;
extern const LandOutlines LAKES_50M;
extern const LandOutlines BORDERS_110M;
extern const LandOutlines BORDERS_50M;
