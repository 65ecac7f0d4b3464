// Digits looked up rather than computed, for the texts composed for every
// navaid, and bytes as hexadecimal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// "00" to "99".
inline constexpr auto kTwoDigits = [] {
  std::array<std::array<char, 2>, 100> table{};
  for (size_t v = 0; v < table.size(); ++v) {
    table[v][0] = static_cast<char>('0' + v / 10);
    table[v][1] = static_cast<char>('0' + v % 10);
  }
  return table;
}();

// "000" to "999", four bytes an entry so that one copy takes it; what
// follows writes over the fourth.
inline constexpr auto kThreeDigits = [] {
  std::array<std::array<char, 4>, 1000> table{};
  for (size_t v = 0; v < table.size(); ++v) {
    table[v][0] = static_cast<char>('0' + v / 100);
    table[v][1] = static_cast<char>('0' + v / 10 % 10);
    table[v][2] = static_cast<char>('0' + v % 10);
  }
  return table;
}();

// "%d" of 0 to 999: up to three digits and their count, four bytes an entry
// so that one copy takes it.
struct SmallDecimal {
  char chars[3];
  uint8_t length;
};
inline constexpr auto kSmallDecimals = [] {
  std::array<SmallDecimal, 1000> table{};
  for (size_t v = 0; v < table.size(); ++v) {
    SmallDecimal& entry = table[v];
    if (v >= 100) entry.chars[entry.length++] = static_cast<char>('0' + v / 100);
    if (v >= 10) entry.chars[entry.length++] = static_cast<char>('0' + v / 10 % 10);
    entry.chars[entry.length++] = static_cast<char>('0' + v % 10);
  }
  return table;
}();

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Each byte as "%02X ", at out; returns the end.
inline char* put_hex_bytes(char* out, const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    *out++ = kHexDigits[bytes[i] >> 4];
    *out++ = kHexDigits[bytes[i] & 0xF];
    *out++ = ' ';
  }
  return out;
}
