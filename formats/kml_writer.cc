// KML 2.2 for Google Earth: a folder per kind, a placemark per station with
// every field of the station as ExtendedData.
#include "escaped_text.h"
#include "station_fields.h"
#include "text_formats.h"
#include "xml_document.h"

namespace {

class KmlWriter final : public StationWriter {
 public:
  KmlWriter(std::FILE* out, const WriterOptions& options)
      : out_(out), options_(options),
        wanted_{options.only != KindFilter::NDB, options.only != KindFilter::VOR} {}

  void begin() override {
    std::fputs(XML_DECLARATION, out_);
    std::fputs("<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>", out_);
    put_xml_text(out_, document_name(options_).c_str());
    std::fputs("</name>\n", out_);
  }

  void station(const Station& station) override {
    enter_folder(station.kind == StationKind::VOR ? 0 : 1);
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
  const WriterOptions& options_;
  bool wanted_[2];
  int open_ = -1;  // the folder open now, or -1
  int next_ = 0;   // the first folder not yet opened
};

}  // namespace

std::unique_ptr<StationWriter> make_kml_writer(std::FILE* out, const WriterOptions& options) {
  return std::make_unique<KmlWriter>(out, options);
}

