// What the XML formats (KML, GPX) share: the declaration, the document's
// name and a station's description.
#pragma once

#include <cstdio>
#include <string>

#include "composed_text.h"
#include "station.h"
#include "station_fields.h"
#include "station_writer.h"

constexpr const char* XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The document's title: the input's name, made valid text whatever bytes
// the file name holds.
std::string document_name(const WriterOptions& options);

// "108.40 MHz".
char* put_frequency_and_unit(char* out, const Station& station);
// The most "DU PAGE, 108.40 MHz", the name and the frequency, comes to as
// XML text.
constexpr size_t NAME_AND_FREQUENCY_MOST =
    (NAME_UTF8_SIZE + FREQUENCY_TEXT_SIZE) * XML_ESCAPED_PER_BYTE + 8 + PUT_SPARE_BYTES;

// "VOR", "VOR-ILS" or "NDB".
char* put_type_name(char* out, const Station& station);

// A field's value as XML text.
inline char* put_xml_value(char* out, const FieldRow& row, const StationField& field) {
  return row.from_record ? put_xml_text(out, field.value, field.length)
                         : put_plain_value(out, field);
}
