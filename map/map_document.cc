#include "map_document.h"

#include <cmath>

#include "escaped_text.h"
#include "label_layout.h"
#include "land_drawing.h"
#include "map_text.h"

namespace {

constexpr int POSITION_DECIMALS = 2;  // hundredths of a pixel: exact enough to zoom far in

constexpr std::string_view NOTICE =
    "<!-- Navaids drawn by zendril-export. Land: Natural Earth (public domain), "
    "from world-atlas 2.0.2, Copyright 2013-2019 Michael Bostock, ISC licence. -->\n";

struct SymbolStyle {
  const char* id;         // of its shape in the document's defs
  const char* kind;       // the station's data-kind
  const char* words;      // in titles and the legend
  const char* shape;      // drawn about 0,0
};

// As charts draw them: a VOR is a blue hexagon with a dot; a VOR with an
// ILS the same in green with a localizer feather; an NDB a magenta dot in
// dotted rings. Each has a clear disc of 7 pixels that takes the pointer.
constexpr SymbolStyle SYMBOLS[SYMBOL_KINDS] = {
    {"vor", "VOR", "VOR",
     "<circle r=\"7\" fill-opacity=\"0\"/>"
     "<path d=\"M4.6 0 2.3 4 -2.3 4 -4.6 0 -2.3 -4 2.3 -4z\" fill=\"#fff\" fill-opacity=\".7\" "
     "stroke=\"#1a5fb4\" stroke-width=\"1.4\"/>"
     "<circle r=\"1.7\" fill=\"#1a5fb4\"/>"},
    {"ils", "VOR-ILS", "VOR with ILS",
     "<circle r=\"7\" fill-opacity=\"0\"/>"
     "<path d=\"M0 4.6 2 7.4 0 11.2z\" fill=\"#0b7d41\"/>"
     "<path d=\"M0 4.6 -2 7.4 0 11.2z\" fill=\"#fff\" stroke=\"#0b7d41\" stroke-width=\".8\"/>"
     "<path d=\"M4.6 0 2.3 4 -2.3 4 -4.6 0 -2.3 -4 2.3 -4z\" fill=\"#fff\" fill-opacity=\".7\" "
     "stroke=\"#0b7d41\" stroke-width=\"1.4\"/>"
     "<circle r=\"1.7\" fill=\"#0b7d41\"/>"},
    {"ndb", "NDB", "NDB",
     "<circle r=\"7\" fill-opacity=\"0\"/>"
     "<circle r=\"5.4\" fill=\"none\" stroke=\"#a4237f\" stroke-width=\"1.1\" "
     "stroke-dasharray=\"1.1 1.2\"/>"
     "<circle r=\"3.5\" fill=\"none\" stroke=\"#a4237f\" stroke-width=\"1\" "
     "stroke-dasharray=\"1 1.1\"/>"
     "<circle r=\"1.8\" fill=\"#a4237f\"/>"},
};

const char* const SEA_COLOUR = "#c9dff0";
const char* const LAND_COLOUR = "#efe8d4";

void number(std::string& out, double value) { append_number(out, value, POSITION_DECIMALS); }

void attribute(std::string& out, const char* name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  number(out, value);
  out += '"';
}

void append_view_words(std::string& out, const GeoBox& box) {
  append_latitude_label(out, box.south);
  out += " to ";
  append_latitude_label(out, box.north);
  out += ", ";
  append_longitude_bound(out, box.west);
  out += " to ";
  append_longitude_bound(out, box.east);
}

int view_graticule_step(const MapView& view) {
  return graticule_step(view.east - view.west, view.north - view.south);
}

void write_graticule(std::string& out, const MapView& view) {
  const int step = view_graticule_step(view);
  out += "<path id=\"graticule\" data-step=\"";
  out += std::to_string(step);
  out += "\" fill=\"none\" stroke=\"#000\" stroke-opacity=\".16\" stroke-width=\".6\" "
         "vector-effect=\"non-scaling-stroke\" d=\"";
  for (double longitude = std::ceil(view.west / step) * step; longitude <= view.east; longitude += step) {
    out += 'M';
    number(out, map_x(view, longitude));
    out += " 0V";
    number(out, view.height);
  }
  for (double latitude = std::ceil(view.south / step) * step; latitude <= view.north; latitude += step) {
    out += "M0 ";
    number(out, map_y(view, latitude));
    out += 'H';
    number(out, view.width);
  }
  out += "\"/>\n";
}

// Degrees along the bottom edge for the meridians, the left edge for the
// parallels, over the stations, leaving out lines too near a corner to read.
void write_degrees(std::string& out, const MapView& view) {
  const int step = view_graticule_step(view);
  const double first_lon = std::ceil(view.west / step) * step;
  const double first_lat = std::ceil(view.south / step) * step;
  out += "<g id=\"degrees\" font-size=\"10\" fill=\"#2c4a66\" stroke=\"#fff\" "
         "stroke-width=\"2.5\" stroke-opacity=\".8\" paint-order=\"stroke\">";
  constexpr double CLEAR = 14;
  for (double longitude = first_lon; longitude <= view.east; longitude += step) {
    const double x = map_x(view, longitude);
    if (x < CLEAR || x > view.width - CLEAR) continue;
    out += "<text text-anchor=\"middle\"";
    attribute(out, "x", x);
    attribute(out, "y", view.height - 4);
    out += '>';
    append_longitude_label(out, longitude);
    out += "</text>";
  }
  for (double latitude = first_lat; latitude <= view.north; latitude += step) {
    const double y = map_y(view, latitude);
    if (y < CLEAR || y > view.height - CLEAR) continue;
    out += "<text x=\"3\"";
    attribute(out, "y", y - 2);
    out += '>';
    append_latitude_label(out, latitude);
    out += "</text>";
  }
  out += "</g>\n";
}

void write_station(DocumentOutput& output, const MapView& view, const MapStation& station) {
  const SymbolStyle& style = SYMBOLS[static_cast<int>(station.kind)];
  std::string& out = output.text();
  out += "<use xlink:href=\"#";
  out += style.id;
  out += '"';
  attribute(out, "x", map_x(view, station.longitude));
  attribute(out, "y", map_y(view, station.latitude));
  out += " data-ident=\"";
  output.xml(station.ident());
  out += "\" data-kind=\"";
  out += style.kind;
  // The fields the map does not show, for the page's card and for tools.
  out += "\" data-latitude=\"";
  append_number(out, station.latitude, 6);
  out += "\" data-longitude=\"";
  append_number(out, station.longitude, 6);
  if (station.channel >= 0) {
    out += "\" data-channel=\"";
    out += std::to_string(station.channel);
  }
  out += "\" data-offset=\"";
  out += std::to_string(station.offset);
  // The title's lines: ident and name; kind and frequency; position.
  out += "\"><title>";
  output.xml(station.ident());
  out += ' ';
  output.xml(station.name());
  out += '\n';
  out += style.words;
  out += ' ';
  output.xml(station.frequency_text());
  out += station.kind == SymbolKind::NDB ? " kHz\n" : " MHz\n";
  append_latitude_dm(out, station.latitude);
  out += ' ';
  append_longitude_dm(out, station.longitude);
  out += "</title></use>\n";
}

void write_labels(DocumentOutput& output, const MapView& view, const MapStations& stations) {
  std::string& out = output.text();
  out += "<g id=\"labels\" font-size=\"";
  number(out, LABEL_FONT_SIZE);
  out += "\" fill=\"#1e1e1e\" stroke=\"#fff\" stroke-width=\"3\" stroke-opacity=\".85\" "
         "paint-order=\"stroke\">";
  if (stations.kept().size() <= MOST_LABELLED_STATIONS) {
    std::vector<LabelSpot> spots;
    for (const MapStation& station : stations.kept()) {
      spots.push_back({map_x(view, station.longitude), map_y(view, station.latitude),
                       utf8_length(station.ident())});
    }
    const std::vector<int> places = place_labels(spots, view.width, view.height);
    for (size_t i = 0; i < spots.size(); ++i) {
      if (places[i] < 0) continue;
      const LabelPlace& place = LABEL_PLACES[places[i]];
      out += "<text";
      if (place.anchor <= 0) out += place.anchor < 0 ? " text-anchor=\"end\"" : " text-anchor=\"middle\"";
      attribute(out, "x", spots[i].x);
      attribute(out, "y", spots[i].y);
      out += " dx=\"";
      append_number(out, place.dx_em, 2);
      out += "em\" dy=\"";
      append_number(out, place.dy_em, 2);
      out += "em\">";
      output.xml(stations.kept()[i].ident());
      out += "</text>";
    }
  }
  out += "</g>\n";
}

void write_legend(std::string& out, const MapView& view, const MapStations& stations) {
  out += "<g id=\"legend\" font-size=\"12\" fill=\"#222\"";
  out += " transform=\"translate(0 ";
  number(out, TITLE_BAND + view.height);
  out += ")\">";
  double x = 14;
  const double middle = LEGEND_BAND / 2;
  for (int k = 0; k < SYMBOL_KINDS; ++k) {
    const SymbolStyle& style = SYMBOLS[k];
    out += "<g data-legend=\"";
    out += style.kind;
    out += "\"><g transform=\"translate(";
    number(out, x);
    out += ' ';
    number(out, middle - (k == 1 ? 3 : 0));
    out += ")\">";
    out += style.shape;
    out += "</g><text";
    attribute(out, "x", x + 12);
    attribute(out, "y", middle + 4);
    out += '>';
    std::string words = style.words;
    words += ' ';
    append_count(words, stations.count_of(static_cast<SymbolKind>(k)));
    out += words;
    out += "</text></g>";
    x += 12 + static_cast<double>(words.size()) * 7.2 + 22;
  }
  out += "<text text-anchor=\"end\" font-size=\"10\" fill=\"#666\"";
  attribute(out, "x", view.width - 8);
  attribute(out, "y", middle + 4);
  out += ">Land: Natural Earth</text></g>\n";
}

}  // namespace

void DocumentOutput::xml(const char* text) {
  finish();
  put_xml_text(out_, text);
}

void DocumentOutput::finish() {
  std::fwrite(text_.data(), 1, text_.size(), out_);
  text_.clear();
}

MapView map_view_of(const MapStations& stations, bool has_box, const GeoBox& box, int width) {
  if (has_box) return make_view(box, width);
  std::vector<double> longitudes;
  longitudes.reserve(stations.kept().size());
  for (const MapStation& station : stations.kept()) longitudes.push_back(station.longitude);
  return make_view(stations_box(longitudes, stations.south_most(), stations.north_most()), width);
}

std::string map_title(const MapDocument& document, int64_t station_count) {
  std::string title = document.file_label;
  title += " \xC2\xB7 ";
  append_count(title, station_count);
  title += station_count == 1 ? " station \xC2\xB7 " : " stations \xC2\xB7 ";
  append_view_words(title, document.view.box);
  return title;
}

void write_map_svg(DocumentOutput& output, const MapDocument& document,
                   const MapStations& stations) {
  const MapView& view = document.view;
  std::string& out = output.text();
  const double total_height = TITLE_BAND + view.height + LEGEND_BAND;
  const std::string title = map_title(document, stations.count());
  if (document.standalone) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += NOTICE;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "version=\"1.1\" id=\"navaid-map\"";
  attribute(out, "width", view.width);
  attribute(out, "height", total_height);
  out += " viewBox=\"0 0 ";
  number(out, view.width);
  out += ' ';
  number(out, total_height);
  out += "\" font-family=\"sans-serif\">\n<title>";
  output.xml(title.c_str());
  out += "</title>\n<defs>";
  for (const SymbolStyle& style : SYMBOLS) {
    out += "<g id=\"";
    out += style.id;
    out += "\">";
    out += style.shape;
    out += "</g>";
  }
  out += "<clipPath id=\"frame\"><rect";
  attribute(out, "width", view.width);
  attribute(out, "height", view.height);
  out += "/></clipPath></defs>\n<rect fill=\"#fff\"";
  attribute(out, "width", view.width);
  attribute(out, "height", total_height);
  out += "/>\n<text id=\"map-title\" x=\"8\" y=\"19\" font-size=\"14\" font-weight=\"bold\" "
         "fill=\"#222\">";
  output.xml(title.c_str());
  out += "</text>\n";

  // The map itself: its own coordinates in pixels from the top left
  // corner of the view; the page pans and zooms it by its viewBox.
  out += "<svg id=\"map\" x=\"0\"";
  attribute(out, "y", TITLE_BAND);
  attribute(out, "width", view.width);
  attribute(out, "height", view.height);
  out += " viewBox=\"0 0 ";
  number(out, view.width);
  out += ' ';
  number(out, view.height);
  out += "\" data-south=\"";
  append_number(out, view.box.south, 6);
  out += "\" data-north=\"";
  append_number(out, view.box.north, 6);
  out += "\" data-west=\"";
  append_number(out, view.box.west, 6);
  out += "\" data-east=\"";
  append_number(out, view.box.east, 6);
  out += "\">\n<g clip-path=\"url(#frame)\"><rect id=\"sea\" fill=\"";
  out += SEA_COLOUR;
  out += '"';
  attribute(out, "width", view.width);
  attribute(out, "height", view.height);
  out += "/>\n<path id=\"land\" fill=\"";
  out += LAND_COLOUR;
  out += "\" fill-rule=\"evenodd\" stroke=\"#a39a7c\" stroke-width=\".6\" "
         "vector-effect=\"non-scaling-stroke\" d=\"";
  append_land_path(out, view);
  out += "\"/>\n";
  write_graticule(out, view);
  out += "</g>\n<g id=\"navaids\">\n";
  for (const MapStation& station : stations.kept()) write_station(output, view, station);
  out += "</g>\n";
  write_labels(output, view, stations);
  write_degrees(out, view);
  out += "<rect fill=\"none\" stroke=\"#555\" stroke-width=\"1\" "
         "vector-effect=\"non-scaling-stroke\"";
  attribute(out, "width", view.width);
  attribute(out, "height", view.height);
  out += "/>\n</svg>\n";
  write_legend(out, view, stations);
  out += "</svg>\n";
}
