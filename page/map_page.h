// The HTML map page: one file holding the SVG map inline, its skeleton,
// style and script, that asks nothing of the network (its content security
// policy forbids it and allows only its own script and style) and works
// opened from a file.
#pragma once

#include "map_document.h"

// The page's skeleton, scripts and style sheet (map_page.html; the pure
// sums of navigation.js, the layout of map_layout.js, the map of
// map_page.js, the night's colours of night.js, the table of
// station_table.js, the station panel and route of station_panel.js;
// map_page.css), compiled in; each script's and the style's hash as the
// policy names them.
extern const char MAP_PAGE_SKELETON[];
extern const char MAP_PAGE_NAVIGATION[];
extern const char MAP_PAGE_NAVIGATION_HASH[];
extern const char MAP_PAGE_LAYOUT[];
extern const char MAP_PAGE_LAYOUT_HASH[];
extern const char MAP_PAGE_SCRIPT[];
extern const char MAP_PAGE_SCRIPT_HASH[];
extern const char MAP_PAGE_CARD[];
extern const char MAP_PAGE_CARD_HASH[];
extern const char MAP_PAGE_NIGHT[];
extern const char MAP_PAGE_NIGHT_HASH[];
extern const char MAP_PAGE_TABLE[];
extern const char MAP_PAGE_TABLE_HASH[];
extern const char MAP_PAGE_PANEL[];
extern const char MAP_PAGE_PANEL_HASH[];
extern const char MAP_PAGE_STYLE[];
extern const char MAP_PAGE_STYLE_HASH[];

void write_map_page(ComposedOutput& output, const MapDocument& document,
                    const MapStations& stations);
