// Decimal digits looked up rather than computed, for the texts composed
// for every navaid.
#pragma once

#include <array>
#include <cstddef>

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
