// Byte-wise reading of the scenery file through a 4000-byte block, with the
// keyboard stop folded in: a waiting keystroke reads as the end of the data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console_keyboard.h"

struct Settings;

constexpr int16_t END_OF_DATA = -1;
constexpr int BYTE_SOURCE_BLOCK = 4000;

// How many keyboard tests pass between two real questions to the console.
// A question costs a system call; the countdown keeps the per-byte test to a
// decrement and still notices a key within microseconds.
constexpr int KEY_TEST_INTERVAL = 4096;

struct ByteSource {
  std::FILE* stream = nullptr;  // not owned: the run opens and closes it
  uint8_t buffer[BYTE_SOURCE_BLOCK];
  int fill = 0;         // valid bytes in buffer from the last refill
  int pos = 0;          // index in buffer of the next byte to deliver
  uint64_t offset = 0;  // file offset of the next byte to deliver

  // Keyboard gate: a latched key, and a countdown to the next real question.
  bool key_seen = false;
  int key_countdown = 1;  // 1: the very first test asks the console
  int key_test_interval = KEY_TEST_INTERVAL;
  bool (*key_waiting)() = console_key_waiting;
};

// True once a keystroke is waiting; stays true from then on.
inline bool user_abort(ByteSource& src) {
  if (src.key_seen) return true;
  if (--src.key_countdown > 0) return false;
  src.key_countdown = src.key_test_interval;
  src.key_seen = src.key_waiting();
  return src.key_seen;
}

// Reads the next block; out of line, it runs once per 4000 bytes.
void refill(ByteSource& src);

// The next byte (0..255), or END_OF_DATA at the end of the data or while a
// key is waiting. This is the program's hot loop: keep it a few instructions.
inline int16_t read_byte(ByteSource& src) {
  if (src.pos >= src.fill) refill(src);
  if (src.fill == 0 || user_abort(src)) return END_OF_DATA;
  ++src.offset;
  return src.buffer[src.pos++];
}

// Takes a run of zero bytes out of the current block at once, as if each had
// been read by read_byte after a user_abort test of its own: null records and
// zero filler come in runs of megabytes, and byte by byte each would cost a
// record read and two keyboard tests. Stops at the first non-zero byte, at
// the end of the block (it never refills), and early enough that the next
// keyboard question is still asked on time. Returns the number taken.
inline int take_zero_run(ByteSource& src) {
  int available = src.fill - src.pos;
  int due = src.key_countdown / 2;
  if (available > due) available = due;
  const uint8_t* bytes = src.buffer + src.pos;
  int n = 0;
  // 64 bytes a step while all are zero, then 8, then one by one.
  for (uint64_t words[8]; n + 64 <= available; n += 64) {
    std::memcpy(words, bytes + n, sizeof words);
    uint64_t any = 0;
    for (uint64_t word : words) any |= word;
    if (any != 0) break;
  }
  for (uint64_t word; n + 8 <= available; n += 8) {
    std::memcpy(&word, bytes + n, sizeof word);
    if (word != 0) break;
  }
  while (n < available && bytes[n] == 0) ++n;
  src.pos += n;
  src.offset += static_cast<unsigned>(n);
  src.key_countdown -= 2 * n;
  return n;
}

// The next byte delivered is the one at `offset` from the start of the file.
void seek_to(ByteSource& src, uint64_t offset);

// Reads and discards `count` bytes, echoing them under /D.
void skip_bytes(ByteSource& src, int count, const Settings& settings);
