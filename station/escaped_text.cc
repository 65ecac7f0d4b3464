#include "escaped_text.h"

#include <cstring>

#include "cp437.h"
#include "digit_tables.h"

namespace {

// Collects output in a small buffer so that a field costs a write or two,
// not one call per character.
class Pending {
 public:
  explicit Pending(std::FILE* out) : out_(out) {}
  ~Pending() { flush(); }
  void put(char c) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
  }
  void put(const char* text) {
    while (*text != '\0') put(*text++);
  }

 private:
  void flush() {
    std::fwrite(buffer_, 1, used_, out_);
    used_ = 0;
  }
  std::FILE* out_;
  char buffer_[256];
  size_t used_ = 0;
};

}  // namespace

void put_json_string(std::FILE* out, const char* text) {
  static constexpr char kHex[] = "0123456789abcdef";
  Pending pending(out);
  pending.put('"');
  for (; *text != '\0'; ++text) {
    auto c = static_cast<unsigned char>(*text);
    if (c == '"' || c == '\\') {
      pending.put('\\');
      pending.put(static_cast<char>(c));
    } else if (c < 0x20) {
      pending.put("\\u00");
      pending.put(kHex[c >> 4]);
      pending.put(kHex[c & 0xF]);
    } else {
      pending.put(static_cast<char>(c));
    }
  }
  pending.put('"');
}

void put_xml_text(std::FILE* out, const char* text) {
  Pending pending(out);
  for (; *text != '\0'; ++text) {
    switch (*text) {
      case '&': pending.put("&amp;"); break;
      case '<': pending.put("&lt;"); break;
      case '>': pending.put("&gt;"); break;
      case '"': pending.put("&quot;"); break;
      case '\'': pending.put("&apos;"); break;
      default: pending.put(*text); break;
    }
  }
}

void put_csv_field(std::FILE* out, const char* text) {
  if (std::strpbrk(text, ",\"\r\n") == nullptr) {
    std::fputs(text, out);
    return;
  }
  Pending pending(out);
  pending.put('"');
  for (; *text != '\0'; ++text) {
    if (*text == '"') pending.put('"');
    pending.put(*text);
  }
  pending.put('"');
}

std::string shown_in_message(const std::string& text) {
  std::string shown;
  size_t i = 0;
  while (i < text.size()) {
    char32_t code_point = 0;
    size_t length = utf8_character_at(text, i, code_point);
    auto byte = static_cast<unsigned char>(text[i]);
    // A control: C0 and DEL, C1 as UTF-8 (U+0080-U+009F), and a raw C1
    // byte that is part of no character, which an 8-bit terminal obeys.
    bool control = length == 0 ? byte >= 0x80 && byte <= 0x9F
                               : code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
    size_t count = length == 0 ? 1 : length;
    for (size_t k = 0; k < count; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      if (control) {
        shown += "\\x";
        shown += kHexDigits[c >> 4];
        shown += kHexDigits[c & 0xF];
      } else {
        shown += static_cast<char>(c);
      }
    }
    i += count;
  }
  return shown;
}
