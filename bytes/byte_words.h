// Eight bytes at a time: which bytes of a word are zero, or hold a given
// value. The readers pass over filler and the line writers copy texts this
// way instead of one byte per step.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

constexpr uint64_t EVERY_BYTE = 0x0101010101010101u;

// The eight bytes at `bytes`, in the machine's order.
inline uint64_t load_word(const void* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline void store_word(void* to, uint64_t word) { std::memcpy(to, &word, sizeof word); }

// 0x80 in the bytes of word that are zero: not 0 exactly when one is, and
// the first flag in memory order is the first zero byte. (Flags after it
// may be wrong; nothing reads them.) On a little-endian machine the short
// form with a subtraction gives that: it can only flag a byte above a zero.
inline uint64_t zero_bytes(uint64_t word) {
  constexpr uint64_t high_bits = 0x80 * EVERY_BYTE;
  if constexpr (std::endian::native == std::endian::little) {
    return (word - EVERY_BYTE) & ~word & high_bits;
  } else {
    constexpr uint64_t low_seven = 0x7F * EVERY_BYTE;
    return ~(((word & low_seven) + low_seven) | word | low_seven);
  }
}

// 0x80 in the bytes of word that hold value, as zero_bytes flags zeros.
inline uint64_t bytes_equal(uint64_t word, uint8_t value) {
  return zero_bytes(word ^ (value * EVERY_BYTE));
}

// 0x80 in the bytes of word below limit (1 to 0x80), every flag exact: a
// byte's low seven bits plus 0x80 - limit reach the high bit exactly when
// the byte is limit or more, with no carry into the next byte.
inline uint64_t bytes_below(uint64_t word, uint8_t limit) {
  constexpr uint64_t high_bits = 0x80 * EVERY_BYTE;
  constexpr uint64_t low_seven = 0x7F * EVERY_BYTE;
  return ~(((word & low_seven) + (0x80u - limit) * EVERY_BYTE) | word) & high_bits;
}

// Where in memory the first flagged byte of flags (not 0) lies, 0..7.
inline int first_flagged_byte(uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(flags) / 8;
  else
    return std::countl_zero(flags) / 8;
}
