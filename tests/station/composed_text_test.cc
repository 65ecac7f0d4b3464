// The composed escapes and the writers' stream escapes against the grammars'
// rules, for every byte in every place of a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "composed_text.h"
#include "cp437.h"
#include "escaped_text.h"

namespace {

// What a stream escape writes for text: written at the end of one file
// that all the checks share, and read back.
std::string streamed(void (*put)(std::FILE*, const char*), const std::string& text) {
  static std::FILE* out = std::tmpfile();
  std::fseek(out, 0, SEEK_END);
  long from = std::ftell(out);
  put(out, text.c_str());
  std::fflush(out);
  std::string written(static_cast<size_t>(std::ftell(out) - from), '\0');
  std::fseek(out, from, SEEK_SET);
  EXPECT_EQ(std::fread(written.data(), 1, written.size(), out), written.size());
  return written;
}

// What a composed escape writes for text, checking that it stays within
// the room it claims.
std::string composed(char* (*put)(char*, const char*, size_t), const std::string& text,
                     size_t per_byte) {
  std::string buffer(text.size() * per_byte + 2 + PUT_SPARE_BYTES + 16, '#');
  char* end = put(buffer.data(), text.data(), text.size());
  size_t room = text.size() * per_byte + 2 + PUT_SPARE_BYTES;
  for (size_t i = room; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << i;
  return std::string(buffer.data(), end);
}

// Each grammar's escape the long way, a byte at a time.
// In an HTML page's data block, <, > and & as \u escapes too.
std::string json_the_long_way(const std::string& text, bool in_html = false) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (in_html && (c == '<' || c == '>' || c == '&')) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xF];
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xF];
    } else {
      json += c;
    }
  }
  return json;
}

// &, <, >, " and ' as entities, the last as `apostrophe` (HTML 4 has no
// &apos;).
std::string entities_the_long_way(const std::string& text, const char* apostrophe) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += apostrophe; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string csv_the_long_way(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string csv = "\"";
  for (char c : text) {
    if (c == '"') csv += '"';
    csv += c;
  }
  return csv + "\"";
}

// HTML's escapes and then XML's, one after the other.
std::string html_then_xml(const std::string& text) {
  const std::string html = entities_the_long_way(text, "&#39;");
  std::string xml;
  for (char c : html) xml += c == '&' ? std::string("&amp;") : std::string(1, c);
  return xml;
}

void put_json_quoted(std::FILE* out, const char* text) { put_json_string(out, text); }

// Texts of every length to 20 with each byte (but zero, which ends a text)
// at each place, beside plain letters and beside a second escaped byte.
std::vector<std::string> every_byte_everywhere() {
  std::vector<std::string> texts;
  for (int byte = 1; byte < 256; ++byte) {
    for (size_t length = 1; length <= 20; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'A');
        text[at] = static_cast<char>(byte);
        texts.push_back(text);
        if (at + 1 < length) {
          text[at + 1] = '<';
          texts.push_back(text);
        }
      }
    }
  }
  texts.push_back("");
  texts.push_back("\"><svg onload=alert(1)>");
  texts.push_back("</script><!--<script>&amp;");
  return texts;
}

TEST(ComposedText, EscapesEveryByteAsTheGrammarsAsk) {
  for (const std::string& text : every_byte_everywhere()) {
    const std::string json = json_the_long_way(text);
    ASSERT_EQ(composed(put_json_text, text, JSON_ESCAPED_PER_BYTE), json);
    ASSERT_EQ(streamed(put_json_quoted, text), '"' + json + '"');
    ASSERT_EQ(composed(put_json_in_html_text, text, JSON_ESCAPED_PER_BYTE),
              json_the_long_way(text, true));
    const std::string xml = entities_the_long_way(text, "&apos;");
    ASSERT_EQ(composed(put_xml_text, text, XML_ESCAPED_PER_BYTE), xml);
    ASSERT_EQ(streamed(put_xml_text, text), xml);
    const std::string csv = csv_the_long_way(text);
    ASSERT_EQ(composed(put_csv_field, text, CSV_ESCAPED_PER_BYTE), csv);
    ASSERT_EQ(streamed(put_csv_field, text), csv);
    ASSERT_EQ(composed(put_html_in_xml_text, text, HTML_IN_XML_PER_BYTE), html_then_xml(text));
  }
}

// A station's escaped ident or name put again, as the XML writers put each
// a second time: right after itself, where the copy's steps run over what
// they write, and further on; never past the spare bytes a put may write.
TEST(ComposedText, PutsAgainWhatItPutBefore) {
  for (const std::string& text : every_byte_everywhere()) {
    for (size_t gap : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{300}}) {
      const size_t escaped_most = text.size() * XML_ESCAPED_PER_BYTE;
      std::string buffer(2 * escaped_most + gap + PUT_SPARE_BYTES + 16, '#');
      char* const first = buffer.data();
      char* out = put_xml_text(first, text.data(), text.size());
      const std::string_view put(first, static_cast<size_t>(out - first));
      const std::string expected(put);
      std::fill(out, buffer.data() + buffer.size(), '#');
      char* const again = out + gap;
      char* const end = put_again(again, put);
      ASSERT_EQ(std::string(again, end), expected) << gap;
      ASSERT_EQ(std::string(first, put.size()), expected) << gap;
      for (char* c = end + PUT_SPARE_BYTES; c < buffer.data() + buffer.size(); ++c)
        ASSERT_EQ(*c, '#') << gap;
    }
  }
}

// A record's text field the long way: up to a zero byte, trailing blanks
// trimmed, then each byte through the code page.
std::string field_the_long_way(const std::string& field) {
  size_t length = 0;
  while (length < field.size() && field[length] != '\0') ++length;
  while (length > 0 && field[length - 1] == ' ') --length;
  char out[3 * 64 + 1];
  return std::string(out, put_cp437_as_utf8(out, field.data(), length));
}

TEST(ComposedText, TakesARecordsTextFieldAsTheCodePageHasIt) {
  // Each byte at each place of fields as long as an ident and a name, amid
  // letters, blanks and zeros.
  for (size_t limit : {size_t{4}, size_t{24}}) {
    for (const char* filler :
         {"ABCDEFGHIJKLMNOPQRSTUVWX", "AB  CD      EF          ", "ABCDEFGH                ",
          "ABCDEFGHIJKLM           ", "ABCDEFGHIJKLMNOPQRSTUVW ", "A                       ",
          "                        "}) {
      for (int byte = 0; byte < 256; ++byte) {
        for (size_t at = 0; at < limit; ++at) {
          std::string field(filler, limit);
          field[at] = static_cast<char>(byte);
          char out[3 * 64 + 1];
          char* end = put_cp437_field_as_utf8(out, field.data(), limit);
          ASSERT_EQ(*end, '\0');
          ASSERT_EQ(std::string(out, end), field_the_long_way(field)) << byte << " at " << at;
        }
      }
    }
  }
}

}  // namespace
