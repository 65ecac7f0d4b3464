// The land of a view as SVG path data.
#pragma once

#include <string>
#include <vector>

#include "geo_box.h"
#include "land_outlines.h"

// Where the outlines are drawn: a box in degrees whose east is never below
// its west (across the 180th meridian east goes on past 180 degrees), over
// so many pixels, its north-west corner at the top left. The map's view
// gives it (map_view.h), with its projection: `y_of` turns a latitude into
// the ordinate that runs from `top` at the north edge to `bottom` at the
// south (without it, the latitude itself from north to south).
struct LandFrame {
  double west = -180;
  double east = 180;
  double south = -90;
  double north = 90;
  double width = 0;
  double height = 0;
  double top = 90;
  double bottom = -90;
  double (*y_of)(double latitude) = nullptr;
  // A polar view's frame: `place` puts a point in degrees at its pixels
  // by the view's own projection (`projection` is what it reads), and the
  // box above is the degrees the frame reaches, which hold every pixel of
  // it (round the pole when it is 360 degrees wide); `across_degrees` the
  // degrees of arc across the view at its middle.
  void (*place)(const void* projection, double longitude, double latitude, double& x,
                double& y) = nullptr;
  const void* projection = nullptr;
  double across_degrees = 0;
};

struct GeoPoint {
  double longitude = 0;
  double latitude = 0;
};

// 1:110m for wide views, 1:50m for views narrower than this many degrees
// across at their middle latitude, and the land at 1:10m for views
// narrower than CLOSE_VIEW_DEGREES (a few hundred kilometres, where a
// 1:50m coast shows straight segments tens of pixels long), with GSHHG's
// lakes at about the same detail (Natural Earth's come no finer than 1:50m
// from the packages the outlines are made from). The borders stay at 1:50m
// close in, for the same reason.
constexpr double NARROW_VIEW_DEGREES = 90.0;
constexpr double CLOSE_VIEW_DEGREES = 12.0;
// Degrees of longitude across the view at its middle latitude.
double degrees_across(const LandFrame& view);
bool narrow_view(const LandFrame& view);
bool close_view(const LandFrame& view);
// A page of a box narrower than NARROW_VIEW_DEGREES but wider than this
// carries the 1:10m land of its box too, to draw once zoomed in close;
// the budget of a wider box's page would be spent on coasts alone.
constexpr double CLOSE_PAGE_DEGREES = 30.0;
// Which the path functions below draw: the outlines for the view; the
// 1:50m ones whatever the view, for a wide page that zooms in (1:10m for
// the whole globe would be many megabytes); or the 1:10m land and lakes
// (borders at 1:50m) whatever the view, for a box's page that zooms in.
enum class Detail { FOR_VIEW, FINEST, CLOSE };
const LandOutlines& land_for_view(const LandFrame& view);
const LandOutlines& lakes_for(const LandFrame& view, Detail detail);

// Ring r of the outlines in degrees, and the box around it.
std::vector<GeoPoint> land_ring(const LandOutlines& land, size_t r);
GeoBox land_ring_box(const LandOutlines& land, size_t r);

// The part of a ring inside a box (Sutherland-Hodgman: the cut runs along
// the box's edges, which is what a filled area needs).
std::vector<GeoPoint> clip_ring(const std::vector<GeoPoint>& ring, double west, double east,
                                double south, double north);

// Path data ("M x y l dx dy ... z" per ring, in tenths of a pixel) of the
// land of the view, cut a little outside its edges so that the coast's
// stroke never runs along them. Filled with the even-odd rule, holes
// (lakes, the Caspian Sea) are holes whichever way their rings turn.
void append_land_path(std::string& out, const LandFrame& view, Detail detail = Detail::FOR_VIEW);
// Path data is composed in pieces of a few KiB; a sink takes them where
// they go (a document written out as it grows).
struct PathSink {
  void* context;
  void (*put)(void* context, const char* text, size_t length);
};
void put_land_path(PathSink sink, const LandFrame& view, Detail detail);
void put_lakes_path(PathSink sink, const LandFrame& view, Detail detail);
void put_borders_path(PathSink sink, const LandFrame& view, Detail detail);
// The same for the view's lakes (rings, filled as water over the land).
void append_lakes_path(std::string& out, const LandFrame& view, Detail detail = Detail::FOR_VIEW);
// Path data of the country borders in the view: open lines, each run of
// points near the view a subpath of its own.
void append_borders_path(std::string& out, const LandFrame& view, Detail detail = Detail::FOR_VIEW);
