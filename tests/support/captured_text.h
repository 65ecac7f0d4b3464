// A TextOutput that keeps what it is given, for in-process tests of what the
// program writes.
#pragma once

#include <memory>
#include <string>

#include "text_output.h"

class CapturedText {
 public:
  CapturedText() : out_(std::make_unique<TextOutput>()) {
    out_->deliver = append;
    out_->context = &text_;
  }
  CapturedText(const CapturedText&) = delete;
  CapturedText& operator=(const CapturedText&) = delete;

  TextOutput& out() { return *out_; }
  // Everything put so far.
  std::string text() {
    flush_text(*out_);
    return text_;
  }
  // How many bytes have been put so far, those still in the buffer too.
  size_t size() const { return text_.size() + out_->used; }

 private:
  static int append(void* context, const char* bytes, size_t length) {
    static_cast<std::string*>(context)->append(bytes, length);
    return 0;
  }
  std::unique_ptr<TextOutput> out_;
  std::string text_;
};

// What f put into a fresh output.
template <typename F>
std::string captured_text(F&& f) {
  CapturedText captured;
  f(captured.out());
  return captured.text();
}
