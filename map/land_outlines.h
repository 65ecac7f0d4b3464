// The land the maps draw: Natural Earth outlines at two scales, compiled into
// the program (map/land_outlines.cc, written by tools/land_outlines.py).
#pragma once

#include <cstddef>
#include <cstdint>

// Rings of points on an integer grid: longitude = x * scale_x + translate_x,
// latitude = y * scale_y + translate_y. A ring is continuous in longitude
// (one across the 180th meridian goes on past 180 degrees), starts within
// [-180, 180) at its westernmost point, and one round a pole is closed along
// it. Each ring's points follow each other in `points`, each point as the
// change of x and then of y from the one before (the first from 0, 0),
// zigzag-coded and written in base-64 digits of 5 bits, the sixth bit
// telling that more digits follow.
struct LandOutlines {
  const uint32_t* ring_sizes;  // points of each ring
  size_t ring_count;
  const char* points;
  size_t points_length;
  double scale_x, scale_y, translate_x, translate_y;
};

extern const LandOutlines LAND_110M;  // 1:110m, for wide views
extern const LandOutlines LAND_50M;   // 1:50m
