// The HTML map page: one file holding the SVG map inline, its style and
// its script, that asks nothing of the network (its content security
// policy forbids it) and works opened from a file.
#pragma once

#include "map_document.h"

// The page's own script and style sheet (map_page.js, map_page.css),
// compiled in.
extern const char MAP_PAGE_SCRIPT[];
extern const char MAP_PAGE_STYLE[];

void write_map_page(DocumentOutput& output, const MapDocument& document,
                    const MapStations& stations);
