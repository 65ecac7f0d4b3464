#include "navaid_line.h"

#include <cstdio>

#include "settings.h"

namespace {

// A CSV field in quotation marks, with any quotation mark inside doubled so
// that every CSV reader sees the same fields.
void print_quoted(const char* text) {
  std::fputc('"', stdout);
  for (; *text != '\0'; ++text) {
    if (*text == '"') std::fputc('"', stdout);
    std::fputc(*text, stdout);
  }
  std::fputc('"', stdout);
}

void print_csv_line(NavaidKind kind, NavaidBuffers& navaid) {
  // A terminator after character 3 leaves the identifier as a string of its
  // own; the name starts at character 5.
  navaid.field.chars[4] = '\0';
  std::fputs(kind == NavaidKind::VOR ? "\"VOR\"," : "\"NDB\",", stdout);
  std::fputs(navaid.texts.freq_text, stdout);
  std::fputc(',', stdout);
  print_quoted(navaid.field.chars);
  std::fputc(',', stdout);
  print_quoted(navaid.field.chars + 5);
  std::fputc(',', stdout);
  print_quoted(navaid.texts.lat_text);
  std::fputc(',', stdout);
  print_quoted(navaid.texts.lon_text);
}

void print_report_line(NavaidKind kind, NavaidBuffers& navaid, const Settings& settings) {
  const char* layout = kind == NavaidKind::VOR ? " %s  %s  %s  %s " : " %s   %s  %s  %s  ";
  std::snprintf(navaid.line.chars, sizeof navaid.line.chars, layout, navaid.texts.freq_text,
                navaid.field.chars, navaid.texts.lat_text, navaid.texts.lon_text);
  // Written as plain text: a '%' in a name prints unchanged.
  std::fputs(navaid.line.chars, stdout);
  if (settings.hex_dump)
    dump_bytes(navaid.record.bytes, kind == NavaidKind::VOR ? VOR_DUMP_COUNT : NDB_DUMP_COUNT,
               settings);
  if (kind == NavaidKind::VOR && navaid.record.bytes[0] == RECORD_VOR_ILS)
    std::fputs("\n              ILS", stdout);
}

}  // namespace

void dump_bytes(const uint8_t* bytes, int count, const Settings& settings) {
  if (settings.csv) return;
  for (int i = 0; i < count; ++i) std::printf("%02X ", unsigned{bytes[i]});
}

bool list_navaid(NavaidKind kind, NavaidBuffers& navaid, const Settings& settings) {
  if (!in_range(navaid.texts, settings)) return false;
  ++navaid.list_count;
  if (settings.csv)
    print_csv_line(kind, navaid);
  else
    print_report_line(kind, navaid, settings);
  std::fputs("\n", stdout);
  return true;
}
