// Text as each format's grammar needs it. The text is UTF-8 already.
#pragma once

#include <cstdio>
#include <string>

// A JSON string in quotation marks: '"', '\' and control characters escaped.
void put_json_string(std::FILE* out, const char* text);

// XML character data or an attribute value: &, <, >, " and ' as entities.
void put_xml_text(std::FILE* out, const char* text);

// An RFC 4180 field: in quotation marks, with those inside doubled, when it
// holds a comma, a quotation mark, CR or LF; as it stands otherwise.
void put_csv_field(std::FILE* out, const char* text);

// Text for a message on a terminal: control bytes (C0, DEL, and C1 whether
// UTF-8 encoded or raw) as \xHH, so that a name holding an escape sequence
// shows as text and cannot drive the terminal; everything else unchanged.
std::string shown_in_message(const std::string& text);
