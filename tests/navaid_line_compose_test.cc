// The navaid lines are composed by hand, a whole line at a time; printf is
// the reference. Every byte value at every place of the text field, every
// length of the other texts, and every byte value in the /D dump, in both
// forms and for both kinds.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "navaid_line.h"
#include "settings.h"
#include "stdout_capture.h"

namespace {

std::string printf_text(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The CSV quoting: a quotation mark inside a field is doubled.
std::string doubled(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out;
}

// What the line of navaid must be, composed with printf's formats.
std::string reference_line(NavaidKind kind, const NavaidBuffers& navaid, const Settings& settings) {
  const bool vor = kind == NavaidKind::VOR;
  const NavaidTexts& t = navaid.texts;
  if (settings.csv) {
    std::string ident(navaid.field.chars, strnlen(navaid.field.chars, 4));
    std::string name(navaid.field.chars + 5);
    return printf_text(vor ? "\"VOR\",%s,\"%s\",\"%s\",\"%s\",\"%s\"\n"
                           : "\"NDB\",%s,\"%s\",\"%s\",\"%s\",\"%s\"\n",
                       t.freq_text, doubled(ident).c_str(), doubled(name).c_str(),
                       doubled(t.lat_text).c_str(), doubled(t.lon_text).c_str());
  }
  std::string line = printf_text(vor ? " %s  %s  %s  %s " : " %s   %s  %s  %s  ", t.freq_text,
                                 navaid.field.chars, t.lat_text, t.lon_text);
  if (settings.hex_dump)
    for (int i = 0; i < (vor ? VOR_DUMP_COUNT : NDB_DUMP_COUNT); ++i)
      line += printf_text("%02X ", unsigned{navaid.record.bytes[i]});
  if (vor && navaid.record.bytes[0] == RECORD_VOR_ILS) line += "\n              ILS";
  return line + "\n";
}

// Sets one of the navaid's texts with its length, as the formatting does.
template <size_t N>
void set_text(char (&text)[N], uint8_t& length, const std::string& value) {
  std::memcpy(text, value.c_str(), value.size() + 1);
  length = static_cast<uint8_t>(value.size());
}

NavaidBuffers typical_navaid(NavaidKind kind) {
  NavaidBuffers navaid;
  const char* field =
      kind == NavaidKind::VOR ? "DPA  DU PAGE                " : "DKB  DE KALB                ";
  std::memcpy(navaid.field.chars, field, 29);
  navaid.field.chars[29] = '\0';
  NavaidTexts& t = navaid.texts;
  set_text(t.freq_text, t.freq_length, kind == NavaidKind::VOR ? "108.40" : "209.0");
  set_text(t.lat_text, t.lat_length, " 41 53.42N");
  set_text(t.lon_text, t.lon_length, "  0 9.95W");
  for (int i = 0; i < 54; ++i) navaid.record.bytes[i] = static_cast<uint8_t>(i * 37 + 4);
  return navaid;
}

// Each variant of a navaid, with what it is for a failure message.
struct Variant {
  std::string what;
  NavaidBuffers navaid;
};

std::vector<Variant> variants(NavaidKind kind) {
  std::vector<Variant> all;
  const NavaidBuffers typical = typical_navaid(kind);
  all.push_back({"typical", typical});
  // Every byte value at every place of the field, the zero byte included
  // (it ends the field there), and the terminator's place too.
  for (int at = 0; at < 30; ++at) {
    for (int value = 0; value < 256; ++value) {
      if (at == 29 && value != 0) continue;  // the field is always terminated
      Variant v{printf_text("field byte %d = %02X", at, value), typical};
      v.navaid.field.chars[at] = static_cast<char>(value);
      all.push_back(v);
    }
  }
  // A field of quotation marks only: every character doubled.
  Variant quotes{"all quotation marks", typical};
  std::memset(quotes.navaid.field.chars, '"', 29);
  all.push_back(quotes);
  // The other texts at every length their arrays allow, of the characters
  // they can hold, over what longer texts left behind them.
  NavaidBuffers longer = typical;
  for (int length = FREQ_TEXT_SIZE - 1; length >= 0; --length) {
    Variant v{printf_text("texts of %d characters", length), longer};
    std::string text;
    for (int i = 0; i < length; ++i) text += "1 9.-NSEWF"[(i + length) % 10];
    NavaidTexts& t = v.navaid.texts;
    set_text(t.freq_text, t.freq_length, text);
    set_text(t.lat_text, t.lat_length, text);
    set_text(t.lon_text, t.lon_length, text);
    longer = v.navaid;
    all.push_back(v);
  }
  // Every byte value at every place of the dump, the type byte included.
  for (int value = 0; value < 256; ++value) {
    Variant v{printf_text("record bytes from %02X", value), typical};
    for (int i = 0; i < 54; ++i) v.navaid.record.bytes[i] = static_cast<uint8_t>(value + i * 29);
    all.push_back(v);
  }
  for (uint8_t type : {RECORD_VOR, RECORD_VOR_ILS}) {
    Variant v{printf_text("record type %02X", type), typical};
    v.navaid.record.bytes[0] = type;
    all.push_back(v);
  }
  return all;
}

Settings form(bool csv, bool hex_dump) {
  Settings settings;
  settings.csv = csv;
  settings.hex_dump = hex_dump;
  return settings;
}

TEST(NavaidLineComposition, PrintsExactlyWhatPrintfWould) {
  for (NavaidKind kind : {NavaidKind::VOR, NavaidKind::NDB}) {
    const std::vector<Variant> all = variants(kind);
    for (const Settings& settings : {form(false, false), form(false, true), form(true, false),
                                     form(true, true)}) {
      SCOPED_TRACE(testing::Message() << (kind == NavaidKind::VOR ? "VOR" : "NDB") << " /E "
                                      << settings.csv << " /D " << settings.hex_dump);
      std::string printed = captured_stdout([&] {
        for (const Variant& v : all) print_navaid_line(nullptr, kind, v.navaid, settings);
      });
      size_t at = 0;
      for (const Variant& v : all) {
        const std::string expected = reference_line(kind, v.navaid, settings);
        ASSERT_EQ(printed.substr(at, expected.size()), expected) << v.what;
        at += expected.size();
      }
      EXPECT_EQ(at, printed.size());
    }
  }
}

TEST(DumpBytes, PrintsEveryByteValueAsPrintfWould) {
  uint8_t bytes[256];
  std::string expected;
  for (int i = 0; i < 256; ++i) {
    bytes[i] = static_cast<uint8_t>(255 - i);
    expected += printf_text("%02X ", 255u - static_cast<unsigned>(i));
  }
  Settings report, csv = form(true, true);
  for (int count : {0, 1, 9, 63, 64, 65, 256}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(captured_stdout([&] { dump_bytes(stdout, bytes, count, report); }),
              expected.substr(0, 3 * static_cast<size_t>(count)));
    EXPECT_EQ(captured_stdout([&] { dump_bytes(stdout, bytes, count, csv); }), "");
  }
}

}  // namespace
