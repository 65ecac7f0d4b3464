#include "navaid_texts.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "scenery_file.h"
#include "settings.h"

namespace {

// Appends the decimal digits of value (0..999) right-aligned in width.
char* put_int(char* out, int value, int width) {
  char digits[4];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int pad = width - n; pad > 0; --pad) *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  return out;
}

// "%3d %2.2f%c" or "%3d  %2.2f%c" without printf: the coordinate texts are
// most of the program's work on a typical file. The minutes are rounded as
// printf rounds them, to the nearest hundredth of their exact binary value
// with ties to even: minutes * 100 is exact in a long double of 64 mantissa
// bits (53 + 7), and llrint rounds it in the current mode as printf does.
// Where long double is narrower, printf itself does the work.
void put_coordinate(char (&text)[COORD_TEXT_SIZE], int whole, bool two_spaces, double minutes,
                    char letter) {
  constexpr bool exact_cents = std::numeric_limits<long double>::digits >= 60;
  long long cents = exact_cents ? std::llrint(static_cast<long double>(minutes) * 100.0L) : -1;
  if (cents < 0 || cents > 99999 || whole < 0 || whole > 999) {
    std::snprintf(text, sizeof text, two_spaces ? "%3d  %2.2f%c" : "%3d %2.2f%c", whole, minutes,
                  letter);
    return;
  }
  char* out = put_int(text, whole, 3);
  *out++ = ' ';
  if (two_spaces) *out++ = ' ';
  out = put_int(out, static_cast<int>(cents / 100), 1);
  *out++ = '.';
  *out++ = static_cast<char>('0' + cents / 10 % 10);
  *out++ = static_cast<char>('0' + cents % 10);
  *out++ = letter;
  *out = '\0';
}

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
  put_coordinate(text, whole, !(minutes > threshold), minutes, letter);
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
  // "%3d.%01d%c" for a channel 0..194.
  int b = channel / 2 + 1082;
  char* out = put_int(texts.freq_text, b / 10, 3);
  *out++ = '.';
  *out++ = static_cast<char>('0' + b % 10);
  *out++ = channel % 2 ? '5' : '0';
  *out = '\0';
}

void ndb_frequency_text(const RecordBuffer& record, NavaidTexts& texts) {
  // "%1X%02X.%01d"; byte 3, the tenths, is a signed byte.
  static constexpr char kHex[] = "0123456789ABCDEF";
  char* out = texts.freq_text;
  unsigned hundreds = record.bytes[2], units = record.bytes[1];
  if (hundreds > 0xF) *out++ = kHex[hundreds >> 4];
  *out++ = kHex[hundreds & 0xF];
  *out++ = kHex[units >> 4];
  *out++ = kHex[units & 0xF];
  *out++ = '.';
  int tenths = static_cast<int8_t>(record.bytes[3]);
  if (tenths < 0) *out++ = '-';
  out = put_int(out, tenths < 0 ? -tenths : tenths, 1);
  *out = '\0';
}

bool in_range(const NavaidTexts& texts, const Settings& settings) {
  return settings.min_lat <= texts.lat_deg && texts.lat_deg <= settings.max_lat &&
         settings.min_long <= texts.lon_deg && texts.lon_deg <= settings.max_long;
}
