// Byte-wise reading of the scenery file through a 4000-byte block, with the
// keyboard stop folded in: a waiting keystroke reads as the end of the data.
#pragma once

#include <cstdint>
#include <cstdio>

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

// The next byte delivered is the one at `offset` from the start of the file.
void seek_to(ByteSource& src, uint64_t offset);

// Reads and discards `count` bytes, echoing them under /D.
void skip_bytes(ByteSource& src, int count, const Settings& settings);
