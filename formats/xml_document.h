// What the XML formats (KML, GPX) share: the declaration, the document's
// name and a station's description.
#pragma once

#include <cstdio>
#include <string>

#include "station.h"
#include "station_writer.h"

constexpr const char* XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The document's title: the input's name, made valid text whatever bytes
// the file name holds.
std::string document_name(const WriterOptions& options);

// "DU PAGE, 108.40 MHz": the name and the frequency, as XML text.
void put_name_and_frequency(std::FILE* out, const Station& station);
