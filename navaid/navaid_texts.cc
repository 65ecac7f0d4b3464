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

// value * 100 (0 <= value < 1024) rounded to the nearest integer, a tie to
// the even one: "%.2f" prints the digits of that number, rounding the exact
// binary value as printf does in the default rounding mode. The product is
// exact in 64 bits: a 53-bit mantissa times 100.
uint64_t hundredths(double value) {
  // Below 2^-10 the product is below 0.1 (this also leaves out zero and the
  // subnormals, whose exponent field means something else).
  if (!(value >= 0x1p-10)) return 0;
  auto bits = std::bit_cast<uint64_t>(value);
  constexpr uint64_t implicit_one = uint64_t{1} << 52;
  uint64_t scaled = ((bits & (implicit_one - 1)) | implicit_one) * 100;
  // value = mantissa * 2^(exponent - 1075): a shift of 43 to 62 here.
  int shift = 1075 - static_cast<int>(bits >> 52);
  uint64_t whole = scaled >> shift;
  uint64_t rest = scaled << (64 - shift);  // what the shift drops, at the top
  constexpr uint64_t half = uint64_t{1} << 63;
  return whole + ((rest > half) | ((rest == half) & (whole & 1)));
}

// "%3d %2.2f%c" or "%3d  %2.2f%c" without printf, from the whole degrees
// (0..999) and the minutes in hundredths, rounded as printf rounds them
// (0..99999): the coordinate texts are most of the program's work on a
// typical file. ("%2.2f" never pads: the minutes take at least four
// characters.)
// Returns the text's length.
uint8_t put_coordinate(char (&text)[COORD_TEXT_SIZE], int whole, bool two_spaces, unsigned cents,
                       char letter) {
  char* out = put_three_wide(text, whole);
  out[0] = ' ';
  out[1] = ' ';
  out += two_spaces ? 2 : 1;
  out = put_decimal(out, static_cast<int>(cents / 100));
  *out++ = '.';
  std::memcpy(out, kTwoDigits[cents % 100].data(), 2);
  out[2] = letter;
  out[3] = '\0';
  return static_cast<uint8_t>(out + 3 - text);
}

// What snprintf wrote into text: its length, cut as the text is.
uint8_t printed_length(int printed, size_t size) {
  if (printed < 0) return 0;
  auto length = static_cast<size_t>(printed);
  return static_cast<uint8_t>(length < size ? length : size - 1);
}

// Degrees are truncated while the minutes are rounded by the format, so
// minutes just below 60 print as 60.00 beside the truncated degree. The
// spacing test sees the unrounded minutes.
void format_coordinate(int32_t raw, double divisor, double span, double threshold,
                       char positive, char negative, char (&text)[COORD_TEXT_SIZE],
                       uint8_t& length, int16_t& whole_deg) {
  char letter = raw < 0 ? negative : positive;
  int sign = raw < 0 ? -1 : 1;
  // The magnitude of the most negative 24-bit value still fits in 32 bits.
  double magnitude = raw < 0 ? -static_cast<double>(raw) : static_cast<double>(raw);
  double deg = magnitude / divisor * span;
  auto whole = static_cast<int16_t>(deg);
  whole_deg = static_cast<int16_t>(sign * whole);
  double minutes = (deg - whole) * MINUTES_PER_DEGREE;
  bool two_spaces = !(minutes > threshold);
  // Minutes lie below 60 and whole degrees below 181; printf keeps anything
  // else honest.
  if (!(minutes >= 0 && minutes < 100) || whole < 0 || whole > 999) {
    length = printed_length(std::snprintf(text, sizeof text, two_spaces ? "%3d  %2.2f%c" : "%3d %2.2f%c",
                                          whole, minutes, letter),
                            sizeof text);
    return;
  }
  length = put_coordinate(text, whole, two_spaces, static_cast<unsigned>(hundredths(minutes)), letter);
}

// The longitude in integers. Its divisor is 2^23, so every step of the
// computation in doubles is exact: the degrees are a * 180 / 2^23 =
// a * 45 / 2^21, and with r = a * 45 mod 2^21 the minutes are exactly
// r * 60 / 2^21 = r * 15 / 2^19. The same value, the same rounding and the
// same spacing test, without a division or a conversion.
static_assert(LONGITUDE_DIVISOR == 8388608.0 && LONGITUDE_SPAN == 180.0 &&
              MINUTES_PER_DEGREE == 60.0);
constexpr uint32_t LONGITUDE_DEGREE_SHIFT = 21;  // a * 45 / 2^21 degrees
constexpr uint32_t LONGITUDE_MINUTE_SHIFT = 19;  // r * 15 / 2^19 minutes
// minutes > threshold, for minutes = m / 2^19 with m an integer: m exceeds
// the threshold times 2^19 (exact in a double) exactly when it exceeds its
// integer part.
constexpr auto LONGITUDE_THRESHOLD_SCALED = static_cast<uint64_t>(
    LONGITUDE_SPACING_THRESHOLD * static_cast<double>(uint64_t{1} << LONGITUDE_MINUTE_SHIFT));

void format_longitude_exactly(int32_t raw, char (&text)[COORD_TEXT_SIZE], uint8_t& length,
                              int16_t& whole_deg) {
  auto a = static_cast<uint64_t>(raw < 0 ? -static_cast<int64_t>(raw) : raw);
  uint64_t scaled_deg = a * 45;
  auto whole = static_cast<int>(scaled_deg >> LONGITUDE_DEGREE_SHIFT);  // 0..180 from 24 bits
  if (whole > 999) [[unlikely]] {
    // Wider than a record's 24 bits: the general way.
    format_coordinate(raw, LONGITUDE_DIVISOR, LONGITUDE_SPAN, LONGITUDE_SPACING_THRESHOLD, 'E',
                      'W', text, length, whole_deg);
    return;
  }
  whole_deg = static_cast<int16_t>(raw < 0 ? -whole : whole);
  uint64_t minutes = (scaled_deg & ((uint64_t{1} << LONGITUDE_DEGREE_SHIFT) - 1)) * 15;
  // minutes * 100 / 2^19, the nearest integer, a tie to the even one.
  uint64_t hundred_times = minutes * 100;
  uint64_t cents = hundred_times >> LONGITUDE_MINUTE_SHIFT;
  uint64_t rest = hundred_times & ((uint64_t{1} << LONGITUDE_MINUTE_SHIFT) - 1);
  constexpr uint64_t half = uint64_t{1} << (LONGITUDE_MINUTE_SHIFT - 1);
  cents += (rest > half) | ((rest == half) & (cents & 1));
  length = put_coordinate(text, whole, !(minutes > LONGITUDE_THRESHOLD_SCALED),
                          static_cast<unsigned>(cents), raw < 0 ? 'W' : 'E');
}

}  // namespace

void format_latitude(int32_t raw, NavaidTexts& texts) {
  format_coordinate(raw, LATITUDE_DIVISOR, LATITUDE_SPAN, LATITUDE_SPACING_THRESHOLD, 'N', 'S',
                    texts.lat_text, texts.lat_length, texts.lat_deg);
}

void format_longitude(int32_t raw, NavaidTexts& texts) {
  format_longitude_exactly(raw, texts.lon_text, texts.lon_length, texts.lon_deg);
}

void vor_frequency_text(int channel, NavaidTexts& texts) {
  // "%3d.%01d%c" for a channel 0..194.
  int b = channel / 2 + 1082;
  char* out = put_three_wide(texts.freq_text, b / 10);
  *out++ = '.';
  *out++ = static_cast<char>('0' + b % 10);
  *out++ = channel % 2 ? '5' : '0';
  *out = '\0';
  texts.freq_length = static_cast<uint8_t>(out - texts.freq_text);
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
  texts.freq_length = static_cast<uint8_t>(out - texts.freq_text);
}
