// GPX 1.1 for GPS units and flight planners: a waypoint per station with
// every field of the station as an extension.
#include "escaped_text.h"
#include "station_fields.h"
#include "text_formats.h"
#include "xml_document.h"

namespace {

class GpxWriter final : public StationWriter {
 public:
  GpxWriter(std::FILE* out, const WriterOptions& options) : out_(out), options_(options) {}

  void begin() override {
    std::fputs(XML_DECLARATION, out_);
    std::fputs(
        "<gpx version=\"1.1\" creator=\"zendril-export\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:zendril=\"urn:zendril:navaid\">\n"
        "<metadata><name>",
        out_);
    put_xml_text(out_, document_name(options_).c_str());
    std::fputs("</name></metadata>\n", out_);
  }

  void station(const Station& station) override {
    StationFields fields;
    list_station_fields(station, fields);
    std::fprintf(out_, "<wpt lat=\"%s\" lon=\"%s\"><name>", station.latitude_text,
                 station.longitude_text);
    put_xml_text(out_, station.ident);
    std::fputs("</name><desc>", out_);
    put_name_and_frequency(out_, station);
    std::fprintf(out_, "</desc><type>%s</type><extensions>", station_type_name(station));
    for (const StationField& field : fields.list) {
      if (field.value == nullptr) continue;
      std::fprintf(out_, "<zendril:%s>", field.name);
      put_xml_text(out_, field.value);
      std::fprintf(out_, "</zendril:%s>", field.name);
    }
    std::fputs("</extensions></wpt>\n", out_);
  }

  bool end(std::string&) override {
    std::fputs("</gpx>\n", out_);
    return true;
  }

 private:
  std::FILE* out_;
  const WriterOptions& options_;
};

}  // namespace

std::unique_ptr<StationWriter> make_gpx_writer(std::FILE* out, const WriterOptions& options) {
  return std::make_unique<GpxWriter>(out, options);
}
