#include "navaid_texts.h"

#include <cstdio>
#include <cstdlib>

#include "scenery_file.h"
#include "settings.h"

namespace {

// Degrees are truncated while the minutes are rounded by the format, so
// minutes just below 60 print as 60.00 beside the truncated degree. The
// spacing test sees the unrounded minutes.
void format_coordinate(int32_t raw, double divisor, double span, double threshold,
                       char positive, char negative, char (&text)[COORD_TEXT_SIZE],
                       int16_t& whole_deg) {
  char letter = raw < 0 ? negative : positive;
  int sign = raw < 0 ? -1 : 1;
  // The magnitude of the most negative 24-bit value still fits in 32 bits.
  double magnitude = raw < 0 ? -static_cast<double>(raw) : static_cast<double>(raw);
  double deg = magnitude / divisor * span;
  auto whole = static_cast<int16_t>(deg);
  whole_deg = static_cast<int16_t>(sign * whole);
  double minutes = (deg - whole) * MINUTES_PER_DEGREE;
  const char* format = minutes > threshold ? "%3d %2.2f%c" : "%3d  %2.2f%c";
  std::snprintf(text, sizeof text, format, whole, minutes, letter);
}

}  // namespace

void format_latitude(int32_t raw, NavaidTexts& texts) {
  format_coordinate(raw, LATITUDE_DIVISOR, LATITUDE_SPAN, LATITUDE_SPACING_THRESHOLD, 'N', 'S',
                    texts.lat_text, texts.lat_deg);
}

void format_longitude(int32_t raw, NavaidTexts& texts) {
  format_coordinate(raw, LONGITUDE_DIVISOR, LONGITUDE_SPAN, LONGITUDE_SPACING_THRESHOLD, 'E', 'W',
                    texts.lon_text, texts.lon_deg);
}

void vor_frequency_text(int channel, NavaidTexts& texts) {
  int b = channel / 2 + 1082;
  std::snprintf(texts.freq_text, sizeof texts.freq_text, "%3d.%01d%c", b / 10, b % 10,
                channel % 2 ? '5' : '0');
}

void ndb_frequency_text(const RecordBuffer& record, NavaidTexts& texts) {
  // Byte 3, the tenths, is a signed byte.
  std::snprintf(texts.freq_text, sizeof texts.freq_text, "%1X%02X.%01d", unsigned{record.bytes[2]},
                unsigned{record.bytes[1]}, int{static_cast<int8_t>(record.bytes[3])});
}

bool in_range(const NavaidTexts& texts, const Settings& settings) {
  return settings.min_lat <= texts.lat_deg && texts.lat_deg <= settings.max_lat &&
         settings.min_long <= texts.lon_deg && texts.lon_deg <= settings.max_long;
}
