// KML 2.2 for Google Earth and GPX 1.1 for GPS units and flight planners.
// Both carry every field of a station besides the format's own elements.
#include "cp437.h"
#include "escaped_text.h"
#include "station_fields.h"
#include "text_formats.h"

namespace {

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The document's title: the input's name, made valid text whatever bytes
// the file name holds.
std::string document_name(const ExportOptions& options) {
  return sanitized_utf8(input_label(options));
}

// "DU PAGE, 108.40 MHz": the name and the frequency.
void put_name_and_frequency(std::FILE* out, const Station& station) {
  if (station.name[0] != '\0') {
    put_xml_text(out, station.name);
    std::fputs(", ", out);
  }
  put_xml_text(out, station.frequency_text);
  std::fprintf(out, " %s", station.frequency_unit);
}

class KmlWriter final : public StationWriter {
 public:
  KmlWriter(std::FILE* out, const ExportOptions& options)
      : out_(out), options_(options),
        wanted_{options.only != KindFilter::NDB, options.only != KindFilter::VOR} {}

  void begin() override {
    std::fputs(kXmlDeclaration, out_);
    std::fputs("<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>", out_);
    put_xml_text(out_, document_name(options_).c_str());
    std::fputs("</name>\n", out_);
  }

  void station(const Station& station) override {
    enter_folder(station.kind == NavaidKind::VOR ? 0 : 1);
    StationFields fields;
    list_station_fields(station, fields);
    std::fputs("<Placemark><name>", out_);
    put_xml_text(out_, station.ident);
    std::fputs("</name><description>", out_);
    put_name_and_frequency(out_, station);
    std::fprintf(out_, " (%s)</description><ExtendedData>", station_type_name(station));
    for (const StationField& field : fields.list) {
      std::fprintf(out_, "<Data name=\"%s\"><value>", field.name);
      if (field.value != nullptr) put_xml_text(out_, field.value);
      std::fputs("</value></Data>", out_);
    }
    std::fprintf(out_, "</ExtendedData><Point><coordinates>%s,%s</coordinates></Point></Placemark>\n",
                 station.longitude_text, station.latitude_text);
  }

  bool end(std::string&) override {
    // Every kind asked for has its folder, empty or not, VORs first.
    enter_folder(1);
    if (open_ >= 0) std::fputs("</Folder>\n", out_);
    std::fputs("</Document>\n</kml>\n", out_);
    return true;
  }

 private:
  // Closes the open folder and opens the wanted ones up to `folder` (0 VOR,
  // 1 NDB), so that a folder with no station still appears.
  void enter_folder(int folder) {
    if (open_ == folder) return;
    if (open_ >= 0) std::fputs("</Folder>\n", out_);
    open_ = -1;
    for (; next_ <= folder; ++next_) {
      if (!wanted_[next_]) continue;
      if (open_ >= 0) std::fputs("</Folder>\n", out_);
      std::fprintf(out_, "<Folder>\n<name>%s</name>\n", next_ == 0 ? "VOR" : "NDB");
      open_ = next_;
    }
  }

  std::FILE* out_;
  const ExportOptions& options_;
  bool wanted_[2];
  int open_ = -1;  // the folder open now, or -1
  int next_ = 0;   // the first folder not yet opened
};

class GpxWriter final : public StationWriter {
 public:
  GpxWriter(std::FILE* out, const ExportOptions& options) : out_(out), options_(options) {}

  void begin() override {
    std::fputs(kXmlDeclaration, out_);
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
  const ExportOptions& options_;
};

}  // namespace

std::unique_ptr<StationWriter> make_kml_writer(std::FILE* out, const ExportOptions& options) {
  return std::make_unique<KmlWriter>(out, options);
}

std::unique_ptr<StationWriter> make_gpx_writer(std::FILE* out, const ExportOptions& options) {
  return std::make_unique<GpxWriter>(out, options);
}
