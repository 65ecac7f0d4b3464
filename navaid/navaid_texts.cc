#include "navaid_texts.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "scenery_file.h"
#include "settings.h"

namespace {

// "%3d" of 0..999 and "%02d" of 0..99, looked up: the coordinate texts are
// composed for every navaid, and a digit loop with its divisions was most
// of their cost.
constexpr auto kThreeWide = [] {
  std::array<std::array<char, 3>, 1000> table{};
  for (size_t v = 0; v < table.size(); ++v) {
    table[v][0] = v >= 100 ? static_cast<char>('0' + v / 100) : ' ';
    table[v][1] = v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ';
    table[v][2] = static_cast<char>('0' + v % 10);
  }
  return table;
}();
constexpr auto kTwoDigits = [] {
  std::array<std::array<char, 2>, 100> table{};
  for (size_t v = 0; v < table.size(); ++v) {
    table[v][0] = static_cast<char>('0' + v / 10);
    table[v][1] = static_cast<char>('0' + v % 10);
  }
  return table;
}();

// "%3d" of value (0..999).
char* put_three_wide(char* out, int value) {
  std::memcpy(out, kThreeWide[static_cast<size_t>(value)].data(), 3);
  return out + 3;
}

// "%d" of value (0..999).
char* put_decimal(char* out, int value) {
  if (value >= 100) {
    *out++ = static_cast<char>('0' + value / 100);
    value %= 100;
  } else if (value < 10) {
    *out++ = static_cast<char>('0' + value);
    return out;
  }
  std::memcpy(out, kTwoDigits[static_cast<size_t>(value)].data(), 2);
  return out + 2;
}

// value * 100 (value finite, 0 <= value < 1000) rounded to the nearest
// integer, a tie to the even one: "%.2f" prints the digits of that number,
// rounding the exact binary value as printf does in the default rounding
// mode. The product is exact in 64 bits: a 53-bit mantissa times 100.
long long hundredths(double value) {
  auto bits = std::bit_cast<uint64_t>(value);
  auto exponent = static_cast<int>(bits >> 52 & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (exponent == 0)
    exponent = 1;  // subnormal
  else
    mantissa |= uint64_t{1} << 52;
  // value = mantissa * 2^(exponent - 1075); below 1000 the shift is >= 43.
  int shift = 1075 - exponent;
  if (shift > 61) return 0;  // below a quarter of a hundredth
  uint64_t scaled = mantissa * 100;
  uint64_t whole = scaled >> shift;
  uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
  uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return static_cast<long long>(whole);
}

// "%3d %2.2f%c" or "%3d  %2.2f%c" without printf: the coordinate texts are
// most of the program's work on a typical file. ("%2.2f" never pads: the
// minutes always take at least four characters.)
void put_coordinate(char (&text)[COORD_TEXT_SIZE], int whole, bool two_spaces, double minutes,
                    char letter) {
  if (!(minutes >= 0 && minutes < 1000) || whole < 0 || whole > 999) {
    std::snprintf(text, sizeof text, two_spaces ? "%3d  %2.2f%c" : "%3d %2.2f%c", whole, minutes,
                  letter);
    return;
  }
  long long cents = hundredths(minutes);
  char* out = put_three_wide(text, whole);
  *out++ = ' ';
  if (two_spaces) *out++ = ' ';
  out = put_decimal(out, static_cast<int>(cents / 100));
  *out++ = '.';
  std::memcpy(out, kTwoDigits[static_cast<size_t>(cents % 100)].data(), 2);
  out += 2;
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
  char* out = put_three_wide(texts.freq_text, b / 10);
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
  out = put_decimal(out, tenths < 0 ? -tenths : tenths);
  *out = '\0';
}
