#include "map_page.h"

#include <string_view>

#include "label_layout.h"
#include "land_drawing.h"
#include "map_text.h"
#include "map_view.h"

namespace {

struct PageScript {
  const char* text;
  const char* hash;
};
// In the order they run: the map's script uses the sums and the layout,
// the card, the panel and the table the map, the panel the sums.
const PageScript PAGE_SCRIPTS[] = {
    {MAP_PAGE_NAVIGATION, MAP_PAGE_NAVIGATION_HASH}, {MAP_PAGE_LAYOUT, MAP_PAGE_LAYOUT_HASH},
    {MAP_PAGE_SCRIPT, MAP_PAGE_SCRIPT_HASH},         {MAP_PAGE_CARD, MAP_PAGE_CARD_HASH},
    {MAP_PAGE_NIGHT, MAP_PAGE_NIGHT_HASH},           {MAP_PAGE_TABLE, MAP_PAGE_TABLE_HASH},
    {MAP_PAGE_PANEL, MAP_PAGE_PANEL_HASH},
};

// Nothing may be fetched: no script, style, font, image or connection
// from anywhere; only the page's own scripts and style run.
void append_policy(std::string& out) {
  out += "default-src 'none'; script-src";
  for (const PageScript& script : PAGE_SCRIPTS) {
    out += " '";
    out += script.hash;
    out += '\'';
  }
  out += "; style-src '";
  out += MAP_PAGE_STYLE_HASH;
  out += "'; img-src data:";
}

void data_attribute(std::string& out, const char* name, std::string_view value) {
  out += " data-";
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

void data_number(std::string& out, const char* name, double value) {
  std::string text;
  append_number(text, value, 2);
  data_attribute(out, name, text);
}

// The layout rules the SVG writer follows, for the page's script to
// follow them too.
void append_layout(std::string& out) {
  data_number(out, "label-font", LABEL_FONT_SIZE);
  data_number(out, "label-gap", LABEL_GAP);
  data_number(out, "label-pad", LABEL_PAD);
  std::string places;
  for (const LabelPlace& place : LABEL_PLACES) {
    if (!places.empty()) places += ';';
    places += std::to_string(place.across) + ' ' + std::to_string(place.down);
  }
  data_attribute(out, "label-places", places);
  data_number(out, "frequency-label-miles", FREQUENCY_LABEL_MILES);
  data_number(out, "box-label-miles", BOX_LABEL_MILES);
  data_number(out, "box-pad", BOX_PAD);
  data_attribute(out, "morse",
                 std::to_string(MORSE_DOT) + ' ' + std::to_string(MORSE_DASH) + ' ' +
                     std::to_string(MORSE_GAP) + ' ' + std::to_string(MORSE_LETTER_GAP) + ' ' +
                     std::to_string(MORSE_LINE));
  data_number(out, "rose-radius", ROSE_RADIUS);
  data_number(out, "most-roses", static_cast<double>(MOST_ROSES));
  data_attribute(out, "rose-colours", std::string(ROSE_COLOUR) + ' ' + ROSE_NORTH_COLOUR);
  data_number(out, "symbol-half", SYMBOL_HALF);
  data_number(out, "symbol-spacing", SYMBOL_SPACING);
  data_number(out, "cluster-radius", CLUSTER_RADIUS);
  data_number(out, "cluster-line", CLUSTER_LINE);
  data_number(out, "cluster-baseline", CLUSTER_BASELINE_DROP);
  std::string steps;
  for (const int step : GRATICULE_STEPS) {
    if (!steps.empty()) steps += ' ';
    steps += std::to_string(step);
  }
  data_attribute(out, "graticule-steps", steps);
  data_number(out, "most-lines", MOST_GRATICULE_LINES);
  data_number(out, "meridian-spacing", MERIDIAN_SPACING);
  data_number(out, "degree-font", DEGREE_FONT_SIZE);
  data_number(out, "degree-clear", DEGREE_CLEAR);
  data_number(out, "degree-gap", DEGREE_LABEL_GAP);
  data_number(out, "degree-slide-step", DEGREE_SLIDE_STEP);
  data_number(out, "degree-slide-steps", DEGREE_SLIDE_STEPS);
  // The widths the SVG thins its degree labels by, a character each and
  // last any other's ("°", "′"), so that the page keeps what the SVG keeps.
  constexpr std::string_view DEGREE_CHARACTERS = "0123456789NSEW";
  data_attribute(out, "degree-characters", DEGREE_CHARACTERS);
  std::string widths;
  for (size_t i = 0; i <= DEGREE_CHARACTERS.size(); ++i) {
    if (!widths.empty()) widths += ' ';
    const std::string_view c =
        i < DEGREE_CHARACTERS.size() ? DEGREE_CHARACTERS.substr(i, 1) : "\xc2\xb0";
    append_number(widths, label_width(c) * DEGREE_FONT_SIZE / LABEL_FONT_SIZE, 3);
  }
  data_attribute(out, "degree-widths", widths);
  data_number(out, "fine-scale", FINE_SCALE);
  data_number(out, "narrow-view", NARROW_VIEW_DEGREES);
  data_number(out, "close-view", CLOSE_VIEW_DEGREES);
  data_attribute(out, "sea", SEA_COLOUR);
  data_attribute(out, "land", LAND_COLOUR);
  data_attribute(out, "coast", COAST_COLOUR);
  data_attribute(out, "border", BORDER_COLOUR);
}

}  // namespace

void write_map_page(ComposedOutput& output, const MapDocument& document,
                    const MapStations& stations) {
  std::string& out = output.text();
  const std::string title = map_title(document, stations.count());
  // The skeleton, with each @NAME@ filled in.
  std::string_view rest = MAP_PAGE_SKELETON;
  while (!rest.empty()) {
    const size_t at = rest.find('@');
    const size_t end = at == std::string_view::npos ? at : rest.find('@', at + 1);
    if (end == std::string_view::npos) {
      out += rest;
      break;
    }
    out += rest.substr(0, at);
    const std::string_view name = rest.substr(at + 1, end - at - 1);
    rest.remove_prefix(end + 1);
    if (name == "POLICY") {
      append_policy(out);
    } else if (name == "TITLE") {
      output.xml(title.c_str());
    } else if (name == "STYLE") {
      out += MAP_PAGE_STYLE;
    } else if (name == "SCRIPTS") {
      for (const PageScript& script : PAGE_SCRIPTS) {
        out += "<script>";
        out += script.text;
        out += "</script>\n";
      }
    } else if (name == "LAYOUT") {
      append_layout(out);
    } else if (name == "LEGEND") {
      write_map_legend(out, document, stations);
    } else if (name == "MAP") {
      write_map_svg(output, document, stations);
    } else if (name == "STATIONS") {
      write_page_stations(output, document, stations);
    } else {
      out += '@';
      out += name;
      out += '@';
    }
  }
}
