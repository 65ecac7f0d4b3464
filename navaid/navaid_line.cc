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

// Appends text, keeping room for the terminator, as snprintf would cut it.
char* put_text(char* out, char* end, const char* text) {
  while (*text != '\0' && out < end) *out++ = *text++;
  return out;
}

// Returns the number of lines it makes: 2 with an ILS line.
int print_report_line(NavaidKind kind, NavaidBuffers& navaid, const Settings& settings) {
  // " %s  %s  %s  %s " for a VOR, " %s   %s  %s  %s  " for an NDB.
  bool vor = kind == NavaidKind::VOR;
  char* out = navaid.line.chars;
  char* end = navaid.line.chars + sizeof navaid.line.chars - 1;
  out = put_text(out, end, " ");
  out = put_text(out, end, navaid.texts.freq_text);
  out = put_text(out, end, vor ? "  " : "   ");
  out = put_text(out, end, navaid.field.chars);
  out = put_text(out, end, "  ");
  out = put_text(out, end, navaid.texts.lat_text);
  out = put_text(out, end, "  ");
  out = put_text(out, end, navaid.texts.lon_text);
  out = put_text(out, end, vor ? " " : "  ");
  *out = '\0';
  // Written as plain text: a '%' in a name prints unchanged.
  std::fputs(navaid.line.chars, stdout);
  if (settings.hex_dump)
    dump_bytes(navaid.record.bytes, kind == NavaidKind::VOR ? VOR_DUMP_COUNT : NDB_DUMP_COUNT,
               settings);
  if (kind != NavaidKind::VOR || navaid.record.bytes[0] != RECORD_VOR_ILS) return 1;
  std::fputs("\n              ILS", stdout);
  return 2;
}

}  // namespace

void dump_bytes(const uint8_t* bytes, int count, const Settings& settings) {
  if (settings.csv) return;
  for (int i = 0; i < count; ++i) std::printf("%02X ", unsigned{bytes[i]});
}

int list_navaid(NavaidKind kind, NavaidBuffers& navaid, const Settings& settings) {
  if (!in_range(navaid.texts, settings)) return 0;
  ++navaid.list_count;
  int lines = 1;
  if (settings.csv)
    print_csv_line(kind, navaid);
  else
    lines = print_report_line(kind, navaid, settings);
  std::fputs("\n", stdout);
  return lines;
}
