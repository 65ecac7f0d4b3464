// Text for the map documents: compact numbers, counts and positions in
// degrees as the map shows them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

// std::llround in integers: a double less its truncation is exact, so
// comparing that with a half rounds ties away from zero as llround does.
// Beyond 2^62 (no map comes near) llround itself.
inline long long rounded(double value) {
  constexpr double SAFE = 4611686018427387904.0;  // 2^62
  if (!(std::fabs(value) < SAFE)) return std::llround(value);
  const auto whole = static_cast<long long>(value);
  const double fraction = value - static_cast<double>(whole);
  // Without branches: most values are drawn points, rounded either way.
  return whole + static_cast<long long>(fraction >= 0.5) - static_cast<long long>(fraction <= -0.5);
}

// rounded() of a value within 32 bits, in two steps a compiler can run on
// two values an instruction. The largest double below a half, added with
// the value's sign, carries a value across its next whole number exactly
// when the value lies at or beyond the half before it: the sum is exact
// within the value's binade, and a sum carried into the next binade lies
// at least a unit of the value's last place from any whole number it does
// not reach, more than half the next binade's. (A half itself would carry
// 0.49999999999999994 to 1.)
inline int32_t rounded_32(double value) {
  constexpr double BELOW_HALF = 0x1.fffffffffffffp-2;
  return static_cast<int32_t>(value + std::copysign(BELOW_HALF, value));
}

// The most put_number and the put_*_dm below write, with spare bytes.
constexpr int NUMBER_TEXT_ROOM = 72;
constexpr int DM_TEXT_ROOM = 40;

// value with at most `decimals` decimals, trailing zeros dropped, never "-0";
// the same in every locale.
void append_number(std::string& out, double value, int decimals);
// The same at out (up to NUMBER_TEXT_ROOM bytes); returns the end.
char* put_number(char* out, double value, int decimals);

// 5855 as "5,855".
void append_count(std::string& out, int64_t count);

// A latitude as 41°53.42′N (degrees and minutes to a hundredth), a longitude
// as 88°21.01′W; a longitude beyond 180 degrees is first brought back.
void append_latitude_dm(std::string& out, double latitude);
void append_longitude_dm(std::string& out, double longitude);
// The same at out (up to DM_TEXT_ROOM bytes); return the end.
char* put_latitude_dm(char* out, double latitude);
char* put_longitude_dm(char* out, double longitude);

// A bound of the view in degrees: 30°N, 0°, 87.5°W; a longitude names its
// side of the 180th meridian too: 180°W to 180°E.
void append_latitude_label(std::string& out, double latitude);
void append_longitude_bound(std::string& out, double longitude);

// A graticule line at whole minutes of arc: 41°N, 41°30′N, 0°, 87°05′W,
// 180°; a longitude beyond 180 degrees is first brought back.
void append_latitude_line(std::string& out, int64_t minutes);
void append_longitude_line(std::string& out, int64_t minutes);
