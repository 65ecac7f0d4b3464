// The text formats' way out: each station's text is composed whole in this
// buffer, and the buffer leaves in writes of 64 KiB or more, so that a
// station costs no call of stdio at all.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr size_t COMPOSED_OUTPUT_BUFFER = 64 * 1024;
// The most one call of room may ask for: a station's text in any format,
// with the spare bytes its puts may write.
constexpr size_t COMPOSED_TEXT_MOST = 8192;

class ComposedOutput {
 public:
  explicit ComposedOutput(std::FILE* out) : out_(out) {}
  ComposedOutput(const ComposedOutput&) = delete;
  ComposedOutput& operator=(const ComposedOutput&) = delete;

  // Where the next text goes, with room for `most` bytes (at most
  // COMPOSED_TEXT_MOST) after it.
  char* room(size_t most) {
    if (sizeof buffer_ - used_ < most) flush();
    return buffer_ + used_;
  }
  // The text composed at room's place ends at `end`.
  void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_); }

  // The stream, with what is buffered written onto it first: for the texts
  // of a document's start and end, whose length has no bound.
  std::FILE* stream() {
    flush();
    return out_;
  }

  // What is buffered, onto the stream (whose errors the stream keeps).
  void flush() {
    if (used_ > 0) std::fwrite(buffer_, 1, used_, out_);
    used_ = 0;
  }

 private:
  std::FILE* out_;
  size_t used_ = 0;
  char buffer_[COMPOSED_OUTPUT_BUFFER + COMPOSED_TEXT_MOST];
};
