#include "export_runs.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> csv_records(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      record.push_back(field);
      field.clear();
      records.push_back(record);
      record.clear();
      ++i;
    } else if (c == '\n') {
      // zendril's /E lines end in a bare LF
      record.push_back(field);
      field.clear();
      records.push_back(record);
      record.clear();
    } else {
      field += c;
    }
  }
  return records;
}

std::vector<Row> export_rows(const RunResult& result) {
  std::vector<Row> rows;
  auto records = csv_records(result.out);
  if (records.empty()) return rows;
  for (size_t r = 1; r < records.size(); ++r) {
    Row row;
    for (size_t f = 0; f < records[0].size() && f < records[r].size(); ++f)
      row[records[0][f]] = records[r][f];
    rows.push_back(row);
  }
  return rows;
}

JsonValue page_stations(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"stations\">";
  const size_t start = page.find(open);
  const size_t end = page.find("</script>", start);
  if (start == std::string::npos || end == std::string::npos)
    throw std::runtime_error("the page holds no block of stations");
  return parse_json(std::string_view(page).substr(start + open.size(), end - start - open.size()));
}

std::string xml_unescaped(const std::string& text) {
  static const std::pair<std::string, char> ENTITIES[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    bool found = false;
    for (const auto& [entity, c] : ENTITIES) {
      if (text.compare(i, entity.size(), entity) == 0) {
        plain += c;
        i += entity.size() - 1;
        found = true;
        break;
      }
    }
    if (!found) plain += text[i];
  }
  return plain;
}

std::map<std::string, Row> svg_stations(const std::string& svg) {
  std::map<std::string, Row> stations;
  const std::string open = "<use xlink:href=\"#";
  const std::regex attribute(" data-([a-z-]+)=\"([^\"]*)\"");
  for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const std::string element = svg.substr(at, svg.find('>', at) - at);
    if (element.find(" data-ident=") == std::string::npos) continue;
    Row fields;
    for (std::sregex_iterator it(element.begin(), element.end(), attribute), end; it != end; ++it)
      fields[(*it)[1]] = xml_unescaped((*it)[2]);
    stations[fields["kind"] + ' ' + fields["offset"]] = fields;
  }
  return stations;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

SceneryImage mixed_file() {
  SceneryImage image;
  chain(image, 0, 2000,
        {null_record(), separator(), vor(4000000, -3000000, "ABCD ALPHA"), separator()});
  chain(image, 5, 2200, {vor(1234567, 1000000, "ILS1 BRAVO", 0x05), null_record(), separator()});
  // An unknown type ends its chain: the VOR before it stays.
  chain(image, 9, 2400, {vor(-2500428, 4194304, "CHAR CHARLIE"), raw({0x07}), zeros(8)});
  chain(image, 194, 2600, {vor(-27787, -8388608, "DELT DELTA \"Q\", X"), separator()});
  ndb_stretch(image, {zeros(3), gap(), raw({0x33, 0x01}),
                      ndb(0x52, 0x03, 5, 2000000, -1000000, "NB   BEACON"), gap(), gap(),
                      ndb(0x50, 0x17, 0, -1000000, 2000000, "LONG LONGWAVE"),
                      ndb(0x05, 0x00, 5, 0, 0, "ZERO")});
  return image;
}

SceneryImage vors_at_longitudes(const std::vector<double>& longitudes, int32_t lat) {
  SceneryImage image;
  for (size_t i = 0; i < longitudes.size(); ++i) {
    auto raw = static_cast<int32_t>(std::lround(longitudes[i] / 180.0 * 8388608.0));
    std::string ident = "V";
    ident += std::to_string(i);
    chain(image, static_cast<int>(i), 2000 + 100 * static_cast<uint32_t>(i),
          {vor(lat, raw, ident), separator()});
  }
  return image;
}

std::string idents(const RunResult& result) {
  std::string list;
  for (auto& row : export_rows(result)) list += row["ident"] + " ";
  return list;
}

std::map<std::string, std::string> entries_of(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      entries[name] = bytes.str();
    } else {
      entries[name] = "(other)";
    }
  }
  return entries;
}

std::string bytes_of(const SceneryImage& image) {
  return std::string(image.bytes.begin(), image.bytes.end());
}

SceneryImage many_stations() {
  SceneryImage many;
  const Bytes record = vor(4000000, -3000000, "MANY STATIONS");
  Bytes chain_bytes;
  for (int i = 0; i < 10000; ++i)
    chain_bytes.insert(chain_bytes.end(), record.begin(), record.end());
  for (int channel = 0; channel < 195; ++channel) index_entry(many, channel, 2000 - 0x80);
  place(many, 2000, chain_bytes);
  return many;
}

SceneryImage markup_file() {
  SceneryImage image;
  chain(image, 5, 2000,
        {vor(raw_latitude(48.5), raw_longitude(2.5), "</s  </script><script>x()"),
         vor(raw_latitude(40.5), raw_longitude(-74.0), "<!-- <script></SCRIPT  >-->"),
         vor(raw_latitude(-33.5), raw_longitude(151.0), "\"\\u  \\u003c/script>\" & '"),
         separator()});
  Bytes ndbs = concat(
      {ndb(0x35, 0x02, 0, raw_latitude(35.5), raw_longitude(139.5), "&lt; ]]></scRipt/<!-- \t\x7f"),
       ndb(0x40, 0x03, 5, raw_latitude(-1.5), raw_longitude(36.8), "\xe2\x80\xa8 </style></svg>")});
  for (int first = 1; first < 256; first += 24) {
    std::string text;
    for (int b = first; b < first + 24 && b < 256; ++b) text += static_cast<char>(b);
    const Bytes record = ndb(0x35, 0x02, 0, raw_latitude(-20.5), raw_longitude(-60.5), text);
    ndbs.insert(ndbs.end(), record.begin(), record.end());
  }
  place(image, kNdbStretchStart, ndbs);
  return image;
}
