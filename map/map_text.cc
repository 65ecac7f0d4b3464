#include "map_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "composed_text.h"
#include "decimal_texts.h"
#include "digit_tables.h"

namespace {

constexpr std::string_view DEGREE = "\xC2\xB0";     // U+00B0
constexpr std::string_view PRIME = "\xE2\x80\xB2";  // U+2032

// Whole degrees 0..180 with the degree sign, each in one piece that one
// copy of eight bytes takes.
struct DegreesText {
  char chars[7];
  uint8_t length;
};
constexpr auto kDegreesTexts = [] {
  std::array<DegreesText, 181> texts{};
  for (size_t degrees = 0; degrees < texts.size(); ++degrees) {
    DegreesText& text = texts[degrees];
    const SmallDecimal& digits = kSmallDecimals[degrees];
    for (size_t k = 0; k < digits.length; ++k) text.chars[text.length++] = digits.chars[k];
    for (const char c : DEGREE) text.chars[text.length++] = c;
  }
  return texts;
}();

// |value| in whole degrees and minutes rounded to a hundredth, and the
// side when it is not 0.
char* put_dm(char* out, double value, char positive, char negative) {
  const auto total = static_cast<uint64_t>(rounded(std::fabs(value) * 60.0 * 100.0));
  const uint64_t degrees = total / 6000;
  const auto hundredths = static_cast<size_t>(total % 6000);
  if (degrees < kDegreesTexts.size()) {
    static_assert(sizeof(DegreesText) == 8);
    std::memcpy(out, &kDegreesTexts[degrees], sizeof(DegreesText));
    out += kDegreesTexts[degrees].length;
  } else {
    out = put_decimal(out, degrees);
    out = put_bytes(out, DEGREE.data(), DEGREE.size());
  }
  // Minutes as two digits, a point and two: 05.40.
  std::memcpy(out, kTwoDigits[hundredths / 100].data(), 2);
  out[2] = '.';
  std::memcpy(out + 3, kTwoDigits[hundredths % 100].data(), 2);
  std::memcpy(out + 5, PRIME.data(), PRIME.size());
  out += 5 + PRIME.size();
  if (total != 0) *out++ = value < 0 ? negative : positive;
  return out;
}

constexpr long long POWERS[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// units / 10^decimals with its decimals, trailing zeros dropped.
char* put_decimals(char* out, uint64_t units, int decimals) {
  const auto power = static_cast<uint64_t>(POWERS[decimals]);
  out = put_decimal(out, units / power);
  uint64_t digits = units % power;
  if (digits != 0) {
    int shown = decimals;
    while (digits % 10 == 0) {
      digits /= 10;
      --shown;
    }
    out[0] = '.';
    for (int d = shown; d > 0; --d) {
      out[d] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    out += shown + 1;
  }
  return out;
}

// The same for hundredths, the map's pixels: the two digits from a table.
char* put_hundredths(char* out, uint64_t units) {
  out = put_decimal(out, units / 100);
  const auto hundredths = static_cast<size_t>(units % 100);
  if (hundredths != 0) {
    out[0] = '.';
    std::memcpy(out + 1, kTwoDigits[hundredths].data(), 2);
    out += hundredths % 10 == 0 ? 2 : 3;
  }
  return out;
}

// Any value: the exact decimal from the library, trailing zeros dropped.
char* put_number_exactly(char* out, double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  if (result.ec != std::errc()) text = {};
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  if (text == "-0") text = "0";
  return put_bytes(out, text.data(), text.size());
}

double normal_longitude(double longitude) {
  while (longitude > 180.0) longitude -= 360.0;
  while (longitude < -180.0) longitude += 360.0;
  return longitude;
}

void append_label(std::string& out, double value, char positive, char negative) {
  append_number(out, std::fabs(value), 2);
  out += DEGREE;
  if (std::fabs(value) >= 0.005) out += value < 0 ? negative : positive;
}

void append_line(std::string& out, int64_t minutes, char positive, char negative) {
  const int64_t whole = minutes < 0 ? -minutes : minutes;
  out += std::to_string(whole / 60);
  out += DEGREE;
  if (whole % 60 != 0) {
    if (whole % 60 < 10) out += '0';
    out += std::to_string(whole % 60);
    out += PRIME;
  }
  if (whole != 0) out += minutes < 0 ? negative : positive;
}

}  // namespace

void append_latitude_line(std::string& out, int64_t minutes) {
  append_line(out, minutes, 'N', 'S');
}

void append_longitude_line(std::string& out, int64_t minutes) {
  constexpr int64_t HALF_TURN = 180 * 60;
  while (minutes > HALF_TURN) minutes -= 2 * HALF_TURN;
  while (minutes < -HALF_TURN) minutes += 2 * HALF_TURN;
  if (minutes == HALF_TURN || minutes == -HALF_TURN) {
    out += "180";
    out += DEGREE;
    return;
  }
  append_line(out, minutes, 'E', 'W');
}

char* put_number(char* out, double value, int decimals) {
  // The common case in integers: a value well clear of a rounding tie, so
  // that rounding its scaled double rounds as the exact decimal does.
  if (decimals >= 0 && decimals <= 6) {
    const double scaled = value * static_cast<double>(POWERS[decimals]);
    // Below 1e9 a conversion to integer truncates exactly as std::trunc.
    if (std::fabs(scaled) < 1e9) {
      auto units = static_cast<long long>(scaled);
      const double fraction = scaled - static_cast<double>(units);
      if (std::fabs(std::fabs(fraction) - 0.5) > 1e-4) {
        // rounded(scaled), its truncation made already.
        if (fraction >= 0.5) ++units;
        if (fraction <= -0.5) --units;
        if (units == 0) {
          *out++ = '0';
          return out;
        }
        if (units < 0) {
          *out++ = '-';
          units = -units;
        }
        if (decimals == 2) return put_hundredths(out, static_cast<uint64_t>(units));
        return put_decimals(out, static_cast<uint64_t>(units), decimals);
      }
    }
  }
  return put_number_exactly(out, value, decimals);
}

void append_number(std::string& out, double value, int decimals) {
  char text[NUMBER_TEXT_ROOM];
  out.append(text, static_cast<size_t>(put_number(text, value, decimals) - text));
}

void append_count(std::string& out, int64_t count) {
  const std::string digits = std::to_string(count < 0 ? -count : count);
  if (count < 0) out += '-';
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
}

char* put_latitude_dm(char* out, double latitude) { return put_dm(out, latitude, 'N', 'S'); }

char* put_longitude_dm(char* out, double longitude) {
  return put_dm(out, normal_longitude(longitude), 'E', 'W');
}

void append_latitude_dm(std::string& out, double latitude) {
  char text[DM_TEXT_ROOM];
  out.append(text, static_cast<size_t>(put_latitude_dm(text, latitude) - text));
}

void append_longitude_dm(std::string& out, double longitude) {
  char text[DM_TEXT_ROOM];
  out.append(text, static_cast<size_t>(put_longitude_dm(text, longitude) - text));
}

void append_latitude_label(std::string& out, double latitude) {
  append_label(out, latitude, 'N', 'S');
}

void append_longitude_bound(std::string& out, double longitude) {
  append_label(out, longitude, 'E', 'W');
}
