// GPX 1.1 for GPS units and flight planners: a waypoint per station, with
// the symbol GPS units show for its kind of navaid, and every field of the
// station as an extension.
#include <string>
#include <string_view>

#include "composed_output.h"
#include "composed_text.h"
#include "escaped_text.h"
#include "station_fields.h"
#include "station_writer.h"
#include "text_formats.h"
#include "xml_document.h"

namespace {

constexpr size_t WAYPOINT_MOST = 512 + IDENT_UTF8_SIZE * XML_ESCAPED_PER_BYTE +
                                 NAME_AND_FREQUENCY_MOST + FIELD_COUNT * 64 +
                                 FIELD_VALUES_MOST * XML_ESCAPED_PER_BYTE + PUT_SPARE_BYTES;
static_assert(WAYPOINT_MOST <= COMPOSED_TEXT_MOST);

class GpxWriter final : public StationWriter {
 public:
  GpxWriter(std::FILE* out, const WriterOptions& options) : output_(out), options_(options) {
    for (int i = 0; i < FIELD_COUNT; ++i) {
      const std::string name = STATION_FIELDS[i].name;
      opening_[i] = text_piece("<zendril:" + name + ">");
      closing_[i] = text_piece("</zendril:" + name + ">");
    }
  }

  void begin() override {
    std::FILE* out = output_.stream();
    std::fputs(XML_DECLARATION, out);
    std::fputs(
        "<gpx version=\"1.1\" creator=\"zendril-export\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:zendril=\"urn:zendril:navaid\">\n"
        "<metadata><name>",
        out);
    put_xml_text(out, document_name(options_).c_str());
    std::fputs("</name></metadata>\n", out);
  }

  bool station(const Station& station) override {
    StationFields fields;
    list_station_fields(station, fields);
    char* out = output_.room(WAYPOINT_MOST);
    const StationField& latitude = fields[Field::LATITUDE];
    const StationField& longitude = fields[Field::LONGITUDE];
    out = put_literal(out, "<wpt lat=\"");
    out = put_plain_value(out, latitude);
    out = put_literal(out, "\" lon=\"");
    out = put_plain_value(out, longitude);
    // The ident and the name go out twice each, as the same text: escaped
    // once, then put again from where they went first.
    out = put_literal(out, "\"><name>");
    const char* const ident_at = out;
    out = put_xml_text(out, station.ident, station.ident_length);
    const std::string_view ident(ident_at, static_cast<size_t>(out - ident_at));
    out = put_literal(out, "</name><desc>");
    const char* const name_at = out;
    out = put_xml_text(out, station.name, station.name_length);
    const std::string_view name(name_at, static_cast<size_t>(out - name_at));
    if (station.name_length > 0) out = put_literal(out, ", ");
    out = put_frequency_and_unit(out, station);
    // Garmin's names for the two, which other units and programs (gpsbabel
    // among them) know too. A VOR with an ILS has no symbol of its own.
    out = station.kind == StationKind::NDB
              ? put_literal(out, "</desc><sym>Non-directional beacon</sym><type>")
              : put_literal(out, "</desc><sym>VHF Omni-range</sym><type>");
    out = put_type_name(out, station);
    out = put_literal(out, "</type><extensions>");
    for_each_field([&](auto i) {
      constexpr const FieldRow& row = STATION_FIELDS[i];
      if (!in_run(row, options_.field_groups)) return;
      const StationField& field = fields[row.field];
      if (field.value == nullptr) return;
      out = put_piece(out, opening_[i]);
      if constexpr (row.field == Field::IDENT)
        out = put_again(out, ident);
      else if constexpr (row.field == Field::NAME)
        out = put_again(out, name);
      else
        out = put_xml_value(out, row, field);
      out = put_piece(out, closing_[i]);
    });
    out = put_literal(out, "</extensions></wpt>\n");
    output_.commit(out);
    return output_.good();
  }

  bool end(std::string&) override {
    std::fputs("</gpx>\n", output_.stream());
    return true;
  }

 private:
  ComposedOutput output_;
  const WriterOptions& options_;
  TextPiece opening_[FIELD_COUNT];  // <zendril:kind> and the others
  TextPiece closing_[FIELD_COUNT];  // </zendril:kind> and the others
};

std::unique_ptr<StationWriter> make_gpx_writer(std::FILE* out, const WriterOptions& options) {
  return std::make_unique<GpxWriter>(out, options);
}

}  // namespace

// Its row in the table of formats (text_formats.h).
const ExportFormat GPX_FORMAT = {
    .name = "gpx",
    .summary = "GPX 1.1 waypoints for GPS units and flight planners",
    .make = make_gpx_writer,
    .extensions = "gpx",
    .place = 30,
};
