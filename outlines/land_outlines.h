// The land the maps draw: Natural Earth outlines at three scales, compiled
// into the program (outlines/land_outlines.cc, written by
// tools/land_outlines.py), with lakes and country borders.
#pragma once

#include <cstddef>
#include <cstdint>

// Rings of points on an integer grid: longitude = x * scale_x + translate_x,
// latitude = y * scale_y + translate_y. A ring is continuous in longitude
// (one across the 180th meridian goes on past 180 degrees), starts within
// [-180, 180) at its westernmost point, and one round a pole is closed along
// it. A ring's points are its steps, each the change of x and then of y from
// the point before (the first from 0, 0): a 16-bit number the maps add as it
// is, or OUTLINE_ESCAPE and then the high and the low 16 bits of a step
// beyond 16 bits. The rings' steps lie one after another.
struct LandOutlines {
  const uint32_t* ring_sizes;   // points of each ring
  const int32_t* ring_boxes;    // west, south, east, north of each ring, on the grid
  const uint32_t* ring_starts;  // where each ring's steps begin
  const int16_t* steps;
  size_t ring_count;
  double scale_x, scale_y, translate_x, translate_y;
};

constexpr int16_t OUTLINE_ESCAPE = INT16_MIN;

extern const LandOutlines LAND_110M;  // 1:110m, for wide views
extern const LandOutlines LAND_50M;   // 1:50m
extern const LandOutlines LAND_10M;   // 1:10m, for views close in

// Natural Earth's lakes, rings as the land's (outlines/lakes_borders.cc,
// written by tools/lakes_borders.py), and its country borders: open lines
// in the same coding, each from its first point to its last.
extern const LandOutlines LAKES_110M;
extern const LandOutlines LAKES_50M;
// GSHHG's lakes and the islands in them (GNU LGPL 3 or later, credited on
// the maps that draw them), simplified to about the detail of a 1:10m map,
// for views close in as the 1:10m land (outlines/lakes_10m.cc, written by
// tools/lakes_10m.py).
extern const LandOutlines LAKES_10M;
extern const LandOutlines BORDERS_110M;
extern const LandOutlines BORDERS_50M;
