#include "navaid_line.h"

#include <cstdio>

#include "settings.h"

namespace {

// A CSV field in quotation marks, at most `limit` characters of text up to
// its first zero byte, with any quotation mark inside doubled so that every
// CSV reader sees the same fields.
void print_quoted(const char* text, size_t limit) {
  std::fputc('"', stdout);
  for (size_t i = 0; i < limit && text[i] != '\0'; ++i) {
    if (text[i] == '"') std::fputc('"', stdout);
    std::fputc(text[i], stdout);
  }
  std::fputc('"', stdout);
}

constexpr size_t kWhole = static_cast<size_t>(-1);

void print_csv_line(NavaidKind kind, const NavaidBuffers& navaid) {
  // The identifier is characters 0-3 of the field; the name starts at
  // character 5, and character 4 is never printed.
  std::fputs(kind == NavaidKind::VOR ? "\"VOR\"," : "\"NDB\",", stdout);
  std::fputs(navaid.texts.freq_text, stdout);
  std::fputc(',', stdout);
  print_quoted(navaid.field.chars, 4);
  std::fputc(',', stdout);
  print_quoted(navaid.field.chars + 5, kWhole);
  std::fputc(',', stdout);
  print_quoted(navaid.texts.lat_text, kWhole);
  std::fputc(',', stdout);
  print_quoted(navaid.texts.lon_text, kWhole);
}

// Appends text, keeping room for the terminator, as snprintf would cut it.
char* put_text(char* out, char* end, const char* text) {
  while (*text != '\0' && out < end) *out++ = *text++;
  return out;
}

// Returns the number of lines it makes: 2 with an ILS line.
int print_report_line(NavaidKind kind, const NavaidBuffers& navaid, const Settings& settings) {
  // " %s  %s  %s  %s " for a VOR, " %s   %s  %s  %s  " for an NDB.
  bool vor = kind == NavaidKind::VOR;
  LineBuffer line;
  char* out = line.chars;
  char* end = line.chars + sizeof line.chars - 1;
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
  std::fputs(line.chars, stdout);
  if (settings.hex_dump)
    dump_bytes(stdout, navaid.record.bytes, vor ? VOR_DUMP_COUNT : NDB_DUMP_COUNT, settings);
  if (!vor || navaid.record.bytes[0] != RECORD_VOR_ILS) return 1;
  std::fputs("\n              ILS", stdout);
  return 2;
}

}  // namespace

void dump_bytes(std::FILE* out, const uint8_t* bytes, int count, const Settings& settings) {
  if (settings.csv) return;
  for (int i = 0; i < count; ++i) std::fprintf(out, "%02X ", unsigned{bytes[i]});
}

int print_navaid_line(void*, NavaidKind kind, const NavaidBuffers& navaid,
                      const Settings& settings) {
  int lines = 1;
  if (settings.csv)
    print_csv_line(kind, navaid);
  else
    lines = print_report_line(kind, navaid, settings);
  std::fputs("\n", stdout);
  return lines;
}

int list_navaid(NavaidKind kind, NavaidBuffers& navaid, const Settings& settings) {
  if (!in_range(navaid.texts, settings)) return 0;
  ++navaid.list_count;
  return navaid.sink.take(navaid.sink.context, kind, navaid, settings);
}
