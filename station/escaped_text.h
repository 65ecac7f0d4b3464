// Text as each format's grammar needs it. The text is UTF-8 already.
#pragma once

#include <cstdio>

// A JSON string in quotation marks: '"', '\' and control characters escaped.
void put_json_string(std::FILE* out, const char* text);

// XML character data or an attribute value: &, <, >, " and ' as entities.
void put_xml_text(std::FILE* out, const char* text);

// An RFC 4180 field: in quotation marks, with those inside doubled, when it
// holds a comma, a quotation mark, CR or LF; as it stands otherwise.
void put_csv_field(std::FILE* out, const char* text);
