#include "composed_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "byte_words.h"

namespace {

// What one byte becomes in an escaped text: itself, or its escape. Copied
// whole (16 bytes) and the end moved on by its length.
struct Escape {
  char chars[15];
  uint8_t length;
};
static_assert(sizeof(Escape) == 16 && sizeof(Escape) <= PUT_SPARE_BYTES);

using EscapeTable = std::array<Escape, 256>;

constexpr Escape escape_of(const char* text) {
  Escape escape{};
  while (*text != '\0') escape.chars[escape.length++] = *text++;
  return escape;
}

// Every byte as itself but those given.
constexpr EscapeTable table_with(std::initializer_list<std::pair<char, const char*>> escapes) {
  EscapeTable table{};
  for (size_t b = 0; b < table.size(); ++b) {
    table[b].chars[0] = static_cast<char>(b);
    table[b].length = 1;
  }
  for (const auto& [byte, text] : escapes) table[static_cast<uint8_t>(byte)] = escape_of(text);
  return table;
}

constexpr EscapeTable kXmlEscapes =
    table_with({{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}});

// HTML's escapes (&#39;: HTML 4 has no &apos;), each then escaped for XML.
constexpr EscapeTable kHtmlInXmlEscapes = table_with({{'&', "&amp;amp;"},
                                                      {'<', "&amp;lt;"},
                                                      {'>', "&amp;gt;"},
                                                      {'"', "&amp;quot;"},
                                                      {'\'', "&amp;#39;"}});

constexpr EscapeTable kJsonEscapes = [] {
  EscapeTable table = table_with({{'"', "\\\""}, {'\\', "\\\\"}});
  constexpr char hex[] = "0123456789abcdef";
  for (size_t b = 0; b < 0x20; ++b) {
    const char text[] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 0xF], '\0'};
    table[b] = escape_of(text);
  }
  return table;
}();

constexpr EscapeTable kJsonInHtmlEscapes = [] {
  EscapeTable table = kJsonEscapes;
  table['<'] = escape_of("\\u003c");
  table['>'] = escape_of("\\u003e");
  table['&'] = escape_of("\\u0026");
  return table;
}();

char* put_escape(char* out, const Escape& escape) {
  std::memcpy(out, &escape, sizeof escape);
  return out + escape.length;
}

uint64_t xml_flags(uint64_t word) {
  return bytes_equal(word, '&') | bytes_equal(word, '<') | bytes_equal(word, '>') |
         bytes_equal(word, '"') | bytes_equal(word, '\'');
}

uint64_t json_flags(uint64_t word) {
  return bytes_equal(word, '"') | bytes_equal(word, '\\') | bytes_below(word, 0x20);
}

uint64_t json_in_html_flags(uint64_t word) {
  return json_flags(word) | bytes_equal(word, '<') | bytes_equal(word, '>') |
         bytes_equal(word, '&');
}

// The text, a word at a time where none of its bytes needs an escape (flags
// says which may: the first it flags does), byte by byte from the table
// elsewhere. The word tests may flag wrongly after the first byte they
// flag in a little-endian word; elsewhere every byte goes through the table.
template <uint64_t (*Flags)(uint64_t)>
char* put_escaped(char* out, const char* text, size_t length, const EscapeTable& table) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= length) {
      uint64_t word = load_word(text + i);
      uint64_t flags = Flags(word);
      store_word(out, word);
      if (flags == 0) {
        out += 8;
        i += 8;
        continue;
      }
      auto clean = static_cast<size_t>(first_flagged_byte(flags));
      out = put_escape(out + clean, table[static_cast<uint8_t>(text[i + clean])]);
      i += clean + 1;
    }
  }
  for (; i < length; ++i) out = put_escape(out, table[static_cast<uint8_t>(text[i])]);
  return out;
}

bool needs_csv_quotes(const char* text, size_t length) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= length; i += 8) {
      uint64_t word = load_word(text + i);
      if ((bytes_equal(word, ',') | bytes_equal(word, '"') | bytes_equal(word, '\r') |
           bytes_equal(word, '\n')) != 0)
        return true;
    }
  }
  for (; i < length; ++i) {
    char c = text[i];
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

TextPiece text_piece(std::string_view text) {
  if (text.size() > TEXT_PIECE_MOST) std::abort();
  TextPiece piece{};
  piece.length = static_cast<uint8_t>(text.size());
  std::memcpy(piece.chars, text.data(), piece.length);
  return piece;
}

char* put_json_text(char* out, const char* text, size_t length) {
  return put_escaped<json_flags>(out, text, length, kJsonEscapes);
}

char* put_json_in_html_text(char* out, const char* text, size_t length) {
  return put_escaped<json_in_html_flags>(out, text, length, kJsonInHtmlEscapes);
}

char* put_xml_text(char* out, const char* text, size_t length) {
  return put_escaped<xml_flags>(out, text, length, kXmlEscapes);
}

char* put_html_in_xml_text(char* out, const char* text, size_t length) {
  return put_escaped<xml_flags>(out, text, length, kHtmlInXmlEscapes);
}

char* put_csv_field(char* out, const char* text, size_t length) {
  if (!needs_csv_quotes(text, length)) return put_bytes(out, text, length);
  *out++ = '"';
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '"') *out++ = '"';
    *out++ = text[i];
  }
  *out++ = '"';
  return out;
}
