#include "xml_document.h"

#include <cstring>

#include "cp437.h"

std::string document_name(const WriterOptions& options) {
  return sanitized_utf8(options.input_label);
}

char* put_frequency_and_unit(char* out, const Station& station) {
  // The report's frequency text needs no escape, in XML or in HTML: digits,
  // hexadecimal letters, '.' and '-'.
  std::memcpy(out, station.frequency_text, sizeof station.frequency_text);
  out += station.frequency_text_length;
  // The unit goes with the kind, as in the frequency_unit field.
  *out++ = ' ';
  return station.kind == StationKind::NDB ? put_literal(out, "kHz") : put_literal(out, "MHz");
}

char* put_type_name(char* out, const Station& station) {
  if (station.kind == StationKind::NDB) return put_literal(out, "NDB");
  return station.ils ? put_literal(out, "VOR-ILS") : put_literal(out, "VOR");
}
