// A station's text in each format is composed whole in memory, then written
// once. These put text at out and return the end of what they wrote; each
// may write up to 64 bytes past that end (the buffer has the room), and none
// writes a terminating zero. The text is UTF-8 already; length is its
// length in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The most each escape makes of one byte of text, and the spare bytes a
// put may write besides.
constexpr size_t JSON_ESCAPED_PER_BYTE = 6;  // a control character as \u00XX
constexpr size_t XML_ESCAPED_PER_BYTE = 6;   // &quot; and &apos;
constexpr size_t HTML_IN_XML_PER_BYTE = 10;  // " as &quot; as &amp;quot;
constexpr size_t CSV_ESCAPED_PER_BYTE = 2;   // a doubled quotation mark, and the two around
constexpr size_t PUT_SPARE_BYTES = 64;

// A literal, its length known when compiled.
template <size_t N>
char* put_literal(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);
  return out + (N - 1);
}

inline char* put_bytes(char* out, const char* text, size_t length) {
  std::memcpy(out, text, length);
  return out + length;
}

// A short text a writer makes once and puts for every station (a field's
// name with the format's markup around it), kept so that one copy of a
// fixed size takes it.
struct TextPiece {
  char chars[63];
  uint8_t length;
};
constexpr size_t TEXT_PIECE_MOST = sizeof TextPiece::chars;

// text as a piece; text is at most TEXT_PIECE_MOST bytes long (a longer
// one is a fault of the program, and ends it).
TextPiece text_piece(std::string_view text);

inline char* put_piece(char* out, const TextPiece& piece) {
  static_assert(sizeof piece == 64 && sizeof piece <= PUT_SPARE_BYTES);
  std::memcpy(out, &piece, sizeof piece);
  return out + piece.length;
}

// Text this station's composition has put already (an escaped ident), put
// again: 16 bytes at a time, the last step past its end as a put may write.
// The text ends at out or before it, so none of it is overwritten before
// it is read.
inline char* put_again(char* out, std::string_view text) {
  for (size_t i = 0; i < text.size(); i += 16) std::memmove(out + i, text.data() + i, 16);
  return out + text.size();
}

// The inside of a JSON string: '"', '\' and control characters escaped.
char* put_json_text(char* out, const char* text, size_t length);

// The inside of a JSON string in a data block of an HTML page (a
// <script type="application/json">): as put_json_text, and <, > and & as
// \u escapes too, so that no text can end the block or open a comment in
// it, whatever it holds.
char* put_json_in_html_text(char* out, const char* text, size_t length);

// XML character data or an attribute value: &, <, >, " and ' as entities.
char* put_xml_text(char* out, const char* text, size_t length);

// Text that a reader takes as HTML from an XML element (a KML description):
// escaped for HTML, then that escaped for XML, so that the reader shows the
// text itself and never takes any of it for markup.
char* put_html_in_xml_text(char* out, const char* text, size_t length);

// An RFC 4180 field: in quotation marks, with those inside doubled, when it
// holds a comma, a quotation mark, CR or LF; as it stands otherwise.
char* put_csv_field(char* out, const char* text, size_t length);
