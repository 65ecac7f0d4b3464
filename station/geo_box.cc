#include "geo_box.h"

bool in_box(const GeoBox& box, double latitude, double longitude) {
  if (latitude < box.south || latitude > box.north) return false;
  if (box.west <= box.east) return box.west <= longitude && longitude <= box.east;
  return longitude >= box.west || longitude <= box.east;  // across the 180th meridian
}
