#include "map_page.h"

namespace {

// Nothing may be fetched: no script, style, font, image or connection
// from anywhere; only what the page holds inline runs.
constexpr const char* POLICY =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:";

}  // namespace

void write_map_page(DocumentOutput& output, const MapDocument& document,
                    const MapStations& stations) {
  std::string& out = output.text();
  const std::string title = map_title(document, stations.count());
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  out += POLICY;
  out += "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<link rel=\"icon\" href=\"data:,\">\n<title>";
  output.xml(title.c_str());
  out += "</title>\n<style>\n";
  out += MAP_PAGE_STYLE;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>";
  output.xml(title.c_str());
  out += "</h1>\n"
         "<div class=\"controls\">\n"
         "<div class=\"search\">\n"
         "<label for=\"search\">Find</label>\n"
         "<input id=\"search\" type=\"search\" placeholder=\"ident or name\" autocomplete=\"off\" "
         "spellcheck=\"false\" role=\"combobox\" aria-autocomplete=\"list\" "
         "aria-controls=\"matches\" aria-expanded=\"false\">\n"
         "<ul id=\"matches\" role=\"listbox\" aria-label=\"Stations found\" hidden></ul>\n"
         "</div>\n"
         "<button type=\"button\" id=\"zoom-in\" title=\"Zoom in (+)\" aria-label=\"Zoom in\">+</button>\n"
         "<button type=\"button\" id=\"zoom-out\" title=\"Zoom out (-)\" aria-label=\"Zoom out\">"
         "\xE2\x88\x92</button>\n"
         "<button type=\"button\" id=\"whole-map\" title=\"The whole map (0)\">Whole map</button>\n"
         "<span id=\"status\" role=\"status\" aria-live=\"polite\"></span>\n"
         "</div>\n</header>\n<main>\n"
         "<div id=\"viewport\" tabindex=\"0\" aria-label=\"Map: drag or arrow keys to move, "
         "wheel or + and - to zoom\">\n";
  write_map_svg(output, document, stations);
  out += "</div>\n<div id=\"card\" role=\"tooltip\" hidden></div>\n"
         "<table id=\"station-table\">\n<caption>Stations</caption>\n<thead><tr>"
         "<th scope=\"col\" aria-sort=\"none\"><button type=\"button\" data-sort=\"kind\">Kind</button></th>"
         "<th scope=\"col\" aria-sort=\"none\"><button type=\"button\" data-sort=\"ident\">Ident</button></th>"
         "<th scope=\"col\" aria-sort=\"none\"><button type=\"button\" data-sort=\"name\">Name</button></th>"
         "<th scope=\"col\" aria-sort=\"none\"><button type=\"button\" data-sort=\"frequency\">Frequency</button></th>"
         "<th scope=\"col\" aria-sort=\"none\"><button type=\"button\" data-sort=\"latitude\">Latitude</button></th>"
         "<th scope=\"col\" aria-sort=\"none\"><button type=\"button\" data-sort=\"longitude\">Longitude</button></th>"
         "</tr></thead>\n<tbody></tbody>\n</table>\n</main>\n<script>\n";
  out += MAP_PAGE_SCRIPT;
  out += "</script>\n</body>\n</html>\n";
}
