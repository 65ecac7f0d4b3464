// KML 2.2 for Google Earth and GIS tools: a folder per kind, a placemark per
// station named by its ident, drawn in its kind's colour, with every field
// of the station as typed data of one schema.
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

constexpr size_t PLACEMARK_MOST = 512 + IDENT_UTF8_SIZE * XML_ESCAPED_PER_BYTE +
                                  NAME_UTF8_SIZE * HTML_IN_XML_PER_BYTE + FIELD_COUNT * 64 +
                                  FIELD_VALUES_MOST * XML_ESCAPED_PER_BYTE + PUT_SPARE_BYTES;
static_assert(PLACEMARK_MOST <= COMPOSED_TEXT_MOST);

// A style a kind, shared by its placemarks: the map's colours (KML's are
// alpha, blue, green, red), on the icon and the label. No icon is named, so
// that nothing is fetched: a client tints its own.
constexpr const char* KML_STYLES =
    "<Style id=\"vor\"><IconStyle><color>ffb45f1a</color></IconStyle>"
    "<LabelStyle><color>ffb45f1a</color></LabelStyle></Style>\n"
    "<Style id=\"vor-ils\"><IconStyle><color>ff417d0b</color></IconStyle>"
    "<LabelStyle><color>ff417d0b</color></LabelStyle></Style>\n"
    "<Style id=\"ndb\"><IconStyle><color>ff7f23a4</color></IconStyle>"
    "<LabelStyle><color>ff7f23a4</color></LabelStyle></Style>\n";

class KmlWriter final : public StationWriter {
 public:
  KmlWriter(std::FILE* out, const WriterOptions& options)
      : output_(out),
        options_(options),
        wanted_{options.only != KindFilter::NDB, options.only != KindFilter::VOR} {
    // Each field's element closes the one before, so that one piece goes
    // between two values; every run writes the first field.
    for (int i = 0; i < FIELD_COUNT; ++i)
      data_[i] = text_piece(std::string(i == 0 ? "" : "</SimpleData>") + "<SimpleData name=\"" +
                            kml_name(STATION_FIELDS[i]) + "\">");
  }

  void begin() override {
    std::FILE* out = output_.stream();
    std::fputs(XML_DECLARATION, out);
    std::fputs("<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>", out);
    put_xml_text(out, document_name(options_).c_str());
    std::fputs("</name>\n", out);
    std::fputs(KML_STYLES, out);
    std::fputs("<Schema name=\"station\" id=\"station\">\n", out);
    // The fields as the schema types them, by KML's names.
    for (const FieldRow& row : STATION_FIELDS)
      if (in_run(row, options_.field_groups))
        std::fprintf(out, "<SimpleField name=\"%s\" type=\"%s\"/>\n", kml_name(row), kml_type(row));
    std::fputs("</Schema>\n", out);
  }

  bool station(const Station& station) override {
    StationFields fields;
    list_station_fields(station, fields);
    char* out = output_.room(PLACEMARK_MOST);
    out = enter_folder(out, station.kind == StationKind::VOR ? 0 : 1);
    // The ident goes out twice, as the same text: escaped once, then put
    // again from where it went first.
    out = put_literal(out, "<Placemark><name>");
    const char* const ident_at = out;
    out = put_xml_text(out, station.ident, station.ident_length);
    const std::string_view ident(ident_at, static_cast<size_t>(out - ident_at));
    out = put_literal(out, "</name><description>");
    // Clients show a description as HTML: the name is escaped for that, and
    // the whole for XML.
    if (station.name_length > 0) {
      out = put_html_in_xml_text(out, station.name, station.name_length);
      out = put_literal(out, ", ");
    }
    out = put_frequency_and_unit(out, station);
    out = put_literal(out, " (");
    out = put_type_name(out, station);
    out = put_literal(out, ")</description><styleUrl>");
    if (station.kind == StationKind::NDB)
      out = put_literal(out, "#ndb");
    else
      out = station.ils ? put_literal(out, "#vor-ils") : put_literal(out, "#vor");
    out = put_literal(out, "</styleUrl><ExtendedData><SchemaData schemaUrl=\"#station\">");
    for_each_field([&](auto i) {
      constexpr const FieldRow& row = STATION_FIELDS[i];
      if (!in_run(row, options_.field_groups)) return;
      const StationField& field = fields[row.field];
      if (field.value == nullptr) return;
      out = put_piece(out, data_[i]);
      // A boolean is 0 or 1, as GDAL's LIBKML driver reads one: the value
      // is true or false.
      if constexpr (row.type == FieldType::BOOLEAN)
        *out++ = field.value[0] == 't' ? '1' : '0';
      else if constexpr (row.field == Field::IDENT)
        out = put_again(out, ident);
      else
        out = put_xml_value(out, row, field);
    });
    out = put_literal(out, "</SimpleData></SchemaData></ExtendedData><Point><coordinates>");
    const StationField& latitude = fields[Field::LATITUDE];
    const StationField& longitude = fields[Field::LONGITUDE];
    out = put_plain_value(out, longitude);
    *out++ = ',';
    out = put_plain_value(out, latitude);
    out = put_literal(out, "</coordinates></Point></Placemark>\n");
    output_.commit(out);
    return output_.good();
  }

  bool end(std::string&) override {
    // Every kind asked for has its folder, empty or not, VORs first.
    char* out = output_.room(256);
    out = enter_folder(out, 1);
    if (open_ >= 0) out = put_literal(out, "</Folder>\n");
    out = put_literal(out, "</Document>\n</kml>\n");
    output_.commit(out);
    output_.flush();
    return true;
  }

 private:
  // Closes the open folder and opens the wanted ones up to `folder` (0 VOR,
  // 1 NDB), so that a folder with no station still appears.
  char* enter_folder(char* out, int folder) {
    if (open_ == folder) return out;
    if (open_ >= 0) out = put_literal(out, "</Folder>\n");
    open_ = -1;
    for (; next_ <= folder; ++next_) {
      if (!wanted_[next_]) continue;
      if (open_ >= 0) out = put_literal(out, "</Folder>\n");
      out = next_ == 0 ? put_literal(out, "<Folder>\n<name>VOR</name>\n")
                       : put_literal(out, "<Folder>\n<name>NDB</name>\n");
      open_ = next_;
    }
    return out;
  }

  ComposedOutput output_;
  const WriterOptions& options_;
  bool wanted_[2];
  int open_ = -1;                // the folder open now, or -1
  int next_ = 0;                 // the first folder not yet opened
  TextPiece data_[FIELD_COUNT];  // </SimpleData><SimpleData name="ils"> and so on
};

std::unique_ptr<StationWriter> make_kml_writer(std::FILE* out, const WriterOptions& options) {
  return std::make_unique<KmlWriter>(out, options);
}

}  // namespace

// Its row in the table of formats (text_formats.h).
const ExportFormat KML_FORMAT = {
    .name = "kml",
    .summary = "KML 2.2 for Google Earth, a folder per kind",
    .make = make_kml_writer,
    .extensions = "kml",
    .place = 20,
};
