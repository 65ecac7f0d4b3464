// What a map shows and where each point lands on it: Web Mercator, which is
// conformal (a degree of longitude is cos(latitude) of a degree of latitude
// everywhere, so that shapes and bearings hold), its scale true at the
// view's middle latitude; for a box near a pole, the polar stereographic
// projection, conformal too, whose meridians run straight from the pole
// and whose parallels are circles round it. The page's script projects by
// the same arithmetic (page/map_layout.js), operation for operation.
#pragma once

#include <cstdint>
#include <vector>

#include "geo_box.h"
#include "land_drawing.h"

// How a view is drawn: Web Mercator, or stereographic from one pole.
enum class Projection { MERCATOR, NORTH_POLAR, SOUTH_POLAR };

struct MapView {
  GeoBox box;          // as the user sees it: west > east across the 180th meridian
  double west = -180;  // the box with east never below west: across the
  double east = 180;   // 180th meridian east goes on past 180 degrees
  double south = -90;
  double north = 90;
  double width = 0;  // pixels of the map itself
  double height = 0;
  double top = 0;  // mercator_y of north and south
  double bottom = 0;
  // A polar view: the plane a sphere of radius 1 is projected on from the
  // far pole, touching it at the near one; the view's middle meridian runs
  // straight down from the north pole, or up from the south one. The
  // view's left and top edges in the plane, and its width there.
  Projection projection = Projection::MERCATOR;
  double central = 0;  // the middle meridian, degrees
  double plane_left = 0;
  double plane_top = 0;
  double plane_width = 1;
};

// A place on a map in pixels from its top left corner, and a place on the
// globe.
struct ViewPoint {
  double x = 0;
  double y = 0;
};
struct ViewPosition {
  double latitude = 0;
  double longitude = 0;
};

// Web Mercator's limit: the latitude whose mercator_y is pi, where the
// world is as high as wide. A view is cut there; a place beyond it is drawn
// at its edge.
constexpr double MERCATOR_LIMIT = 85.0511287798066;

// The Mercator ordinate of a latitude, ln tan(45 degrees + latitude / 2),
// in radians of longitude, north positive; the latitude held within the
// limit. By a series of plain arithmetic rather than the C library's sin
// and log, so that the page's script, whose Math functions may differ from
// them in the last bit, gives the same doubles.
double mercator_y(double latitude);
// The latitude of a Mercator ordinate (to a unit in the last place or so).
double mercator_latitude(double y);

// A box drawn polar stereographic: one that reaches past Mercator's limit
// toward a pole and lies wholly in that pole's hemisphere. The world, and
// a box across the equator, stay Mercator.
Projection projection_of(const GeoBox& box);

// Where the view's land, lakes and borders are drawn.
LandFrame land_frame(const MapView& view);

// Degrees from west to east, bounds included; 360 for the whole world.
double longitude_span(const GeoBox& box);

// The view of a box, `width` pixels wide, the height following from the
// box (at least one pixel). In Mercator its latitudes are held within the
// limit; a polar view is the least rectangle round the box's part of the
// plane.
MapView make_view(const GeoBox& box, int width);

// The box around stations at these positions with a margin of 5% of the
// extent but at least 2 degrees each way, kept on the globe. In longitude
// it is the narrowest arc that holds them all, which may cross the 180th
// meridian; a polar box that reaches its pole goes round it. Sorts
// `longitudes`. Without stations: the whole world.
GeoBox stations_box(std::vector<double>& longitudes, double south_most, double north_most);

// The position of a longitude on the map: brought into the view's span
// where a turn of 360 degrees does that.
double map_x(const MapView& view, double longitude);
double map_y(const MapView& view, double latitude);
// The latitude at a height of the map (the inverse of map_y).
double view_latitude(const MapView& view, double y);
// A longitude brought within [west, east] by whole turns, or as near as
// whole turns bring it.
double view_longitude(const MapView& view, double longitude);

// Where a place lands on the map, in either projection (map_x and map_y
// are Mercator's). Polar: by series of plain arithmetic, as mercator_y.
ViewPoint view_point(const MapView& view, double longitude, double latitude);
// The place at a point of the map (the inverse of view_point, to well
// within a pixel), its longitude within -180..180 for a polar view.
ViewPosition view_position(const MapView& view, double x, double y);
// The distance from a polar view's pole in its plane of a latitude (0 at
// the pole), and the pole's place on the map.
double polar_radius(const MapView& view, double latitude);
ViewPoint pole_point(const MapView& view);
// Pixels of the map a unit of the plane takes (a polar view).
double plane_scale(const MapView& view);
// Nautical miles a pixel of the map measures at a latitude: the scale of
// both projections varies with the latitude alone.
double miles_per_pixel(const MapView& view, double latitude);
// The latitude at the middle of the map, where its scale bar is true.
double middle_latitude(const MapView& view);
// Degrees clockwise from the map's up to true north at a longitude: 0 in
// Mercator, the meridian's turn about the pole in a polar view.
double north_turn(const MapView& view, double longitude);

// The steps of the graticule lines, in minutes of arc, and the most lines
// a step may draw across its axis.
constexpr int GRATICULE_STEPS[] = {5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};
constexpr int MOST_GRATICULE_LINES = 12;

// The step of one axis's graticule lines, in minutes: the finest that
// gives a handful of lines across a span of so many degrees.
int graticule_step(double span_degrees);
// The lines of one axis at that step: whole minutes from `first` to `last`
// degrees.
std::vector<int64_t> graticule_lines(double first, double last);

// Pixels a polar view's drawn meridians keep apart, as wide as a degree
// label and its margins: nearer the pole a fan of them is a grey blot.
constexpr double MERIDIAN_SPACING = 40;
// The distance from the pole, in pixels, at which a polar view's meridian
// at so many minutes begins among lines `step` apart: where it would come
// nearer than `spacing` to its neighbours, the coarser lines (the steps
// that are multiples of its own, up to 90 degrees) going on in; 0 for the
// quarters, drawn to the pole. Plain arithmetic (a bound below the sine),
// so that the page finds the same bits.
double meridian_start(int64_t minutes, int step, double spacing);
