// CSV as RFC 4180 has it: a header row of the field names, a row per
// station, every row ended by CR LF.
#include "escaped_text.h"
#include "station_fields.h"
#include "text_formats.h"

namespace {

class CsvWriter final : public StationWriter {
 public:
  explicit CsvWriter(std::FILE* out) : out_(out) {}

  void begin() override {
    Station none;
    StationFields fields;
    list_station_fields(none, fields);
    for (int i = 0; i < STATION_FIELD_COUNT; ++i) {
      if (i > 0) std::fputc(',', out_);
      std::fputs(fields.list[i].name, out_);
    }
    std::fputs("\r\n", out_);
  }

  void station(const Station& station) override {
    StationFields fields;
    list_station_fields(station, fields);
    for (int i = 0; i < STATION_FIELD_COUNT; ++i) {
      if (i > 0) std::fputc(',', out_);
      if (fields.list[i].value != nullptr) put_csv_field(out_, fields.list[i].value);
    }
    std::fputs("\r\n", out_);
  }

  bool end(std::string&) override { return true; }

 private:
  std::FILE* out_;
};

}  // namespace

std::unique_ptr<StationWriter> make_csv_writer(std::FILE* out, const WriterOptions&) {
  return std::make_unique<CsvWriter>(out);
}
