// A box of the globe in decimal degrees, as --box gives it.
#pragma once

// A box in decimal degrees, bounds included. west > east: across the 180th
// meridian.
struct GeoBox {
  double south = -90, north = 90, west = -180, east = 180;
};

// Whether (latitude, longitude) lies in the box, bounds included.
bool in_box(const GeoBox& box, double latitude, double longitude);
