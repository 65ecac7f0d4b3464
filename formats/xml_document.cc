#include "xml_document.h"

#include "cp437.h"
#include "escaped_text.h"

std::string document_name(const WriterOptions& options) {
  return sanitized_utf8(options.input_label);
}

void put_name_and_frequency(std::FILE* out, const Station& station) {
  if (station.name[0] != '\0') {
    put_xml_text(out, station.name);
    std::fputs(", ", out);
  }
  put_xml_text(out, station.frequency_text);
  std::fprintf(out, " %s", station.frequency_unit);
}
