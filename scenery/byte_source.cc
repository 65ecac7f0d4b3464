#include "byte_source.h"

#include <cerrno>

#include "scenery_stream.h"

bool reading_must_stop(ByteSource& src) {
  if (src.notes != nullptr && src.notes->error != 0) return true;
  src.key_stopped = src.key_waiting();
  return src.key_stopped;
}

size_t read_block(ByteSource& src, uint8_t* into, size_t size) {
  errno = 0;
  size_t got = std::fread(into, 1, size, src.stream);
  if (got < size && std::ferror(src.stream) && src.read_error == 0)
    src.read_error = errno != 0 ? errno : EIO;
  return got;
}

void refill(ByteSource& src) {
  // A read error counts as the end of the data here: nothing was read.
  src.fill = static_cast<int>(read_block(src, src.buffer, sizeof src.buffer));
  src.pos = 0;
}

void detail::read_record_bytes_across(ByteSource& src, uint8_t* into, int count) {
  // What the block holds is copied at once; then the next block, and past
  // the end of the data one END_OF_DATA a byte, each after a refill, as
  // read_record_byte reads.
  while (count > 0) {
    if (src.pos >= src.fill) refill(src);
    if (src.fill == 0) {
      *into++ = static_cast<uint8_t>(END_OF_DATA);
      --count;
      continue;
    }
    int now = src.fill - src.pos < count ? src.fill - src.pos : count;
    std::memcpy(into, src.buffer + src.pos, static_cast<size_t>(now));
    src.pos += now;
    src.offset += static_cast<unsigned>(now);
    into += now;
    count -= now;
  }
}

void seek_to(ByteSource& src, uint64_t offset) {
  // A target inside the block in hand is served from it: chains of one
  // file lie close together, and every channel seeks anew.
  uint64_t block_start = src.offset - static_cast<unsigned>(src.pos);
  uint64_t block_end = block_start + static_cast<unsigned>(src.fill);
  if (src.fill > 0 && offset >= block_start && offset < block_end) {
    src.pos = static_cast<int>(offset - block_start);
    src.offset = offset;
    return;
  }
  // A failed reposition is not reported: the reads that follow deliver
  // whatever the stream yields, which past the end is nothing.
  (void)seek_stream(src.stream, offset);
  src.fill = 0;
  src.pos = 0;
  src.offset = offset;
}

void skip_bytes(ByteSource& src, int count) {
  const bool echo = src.echo_skipped && src.notes != nullptr;
  if (!echo && count >= 0 && src.fill - src.pos >= count) {
    // Nothing to echo, and all in the block in hand.
    src.pos += count;
    src.offset += static_cast<unsigned>(count);
    return;
  }
  if (echo) put_string(*src.notes, "Gobbling: 15 ");
  for (int i = 0; i < count; ++i) {
    int16_t b = read_record_byte(src);
    // The end of the data does not end the loop; it echoes as FF.
    if (echo) put_format(*src.notes, "%02X ", static_cast<unsigned>(b) & 0xFFu);
  }
  if (echo) {
    put_string(*src.notes, "\n");
    count_printed_lines(src, 1);
  }
}
