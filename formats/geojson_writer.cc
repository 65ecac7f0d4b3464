// GeoJSON: one FeatureCollection, a Point feature per station with its
// fields as properties, one feature a line.
#include "escaped_text.h"
#include "station_fields.h"
#include "text_formats.h"

namespace {

void put_json_value(std::FILE* out, const StationField& field) {
  if (field.value == nullptr)
    std::fputs("null", out);
  else if (field.type == FieldType::TEXT)
    put_json_string(out, field.value);
  else
    std::fputs(field.value, out);
}

class GeoJsonWriter final : public StationWriter {
 public:
  explicit GeoJsonWriter(std::FILE* out) : out_(out) {}

  void begin() override { std::fputs("{\"type\":\"FeatureCollection\",\"features\":[", out_); }

  void station(const Station& station) override {
    StationFields fields;
    list_station_fields(station, fields);
    std::fputs(first_ ? "\n" : ",\n", out_);
    first_ = false;
    // Positions as [longitude, latitude], as RFC 7946 orders them.
    std::fprintf(out_,
                 "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[%s,%s]},"
                 "\"properties\":{",
                 station.longitude_text, station.latitude_text);
    for (int i = 0; i < STATION_FIELD_COUNT; ++i) {
      std::fprintf(out_, i == 0 ? "\"%s\":" : ",\"%s\":", fields.list[i].name);
      put_json_value(out_, fields.list[i]);
    }
    std::fputs("}}", out_);
  }

  bool end(std::string&) override {
    std::fputs("\n]}\n", out_);
    return true;
  }

 private:
  std::FILE* out_;
  bool first_ = true;
};

}  // namespace

std::unique_ptr<StationWriter> make_geojson_writer(std::FILE* out, const WriterOptions&) {
  return std::make_unique<GeoJsonWriter>(out);
}
