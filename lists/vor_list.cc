#include "vor_list.h"

#include <array>
#include <cstdio>

#include "navaid_texts.h"
#include "settings.h"

namespace {

// "Null\n" for each of count null records, 256 lines a write.
void print_null_lines(std::FILE* out, int count) {
  static constexpr int kPerBlock = 256;
  static constexpr auto kNulls = [] {
    std::array<char, 5 * kPerBlock> lines{};
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = "Null\n"[i % 5];
    return lines;
  }();
  for (; count >= kPerBlock; count -= kPerBlock) std::fwrite(kNulls.data(), 5, kPerBlock, out);
  std::fwrite(kNulls.data(), 5, static_cast<size_t>(count), out);
}

// Reads the chain from the current place. A chain ends at the first
// separator after its first VOR (in range or not), at a record of unknown
// type, or at a keystroke.
void list_chain(ByteSource& src, int channel, NavaidBuffers& navaid, const Settings& settings) {
  // Every VOR of the chain has the channel's frequency, and nothing else
  // writes the text while the chain is read.
  vor_frequency_text(channel, navaid.texts);
  navaid.channel = channel;
  bool seen_vor = false;
  while (!user_abort(src)) {
    int length = read_chain_record(src, navaid.record);
    if (length == 0) return;
    switch (navaid.record.bytes[0]) {
      case RECORD_NULL:
        // The null records that follow are taken from the block in one step;
        // under /T each prints a line, and counts so toward the next question.
        if (settings.trace) {
          count_printed_lines(src, 1);
          print_null_lines(src.notes, 1 + take_zero_run(src, 1 + src.tests_per_line));
        } else {
          take_zero_run(src);
        }
        break;
      case RECORD_VOR:
      case RECORD_VOR_ILS:
        copy_text_field(navaid.record, VOR_TEXT_FIELD_AT, navaid.field);
        format_position(record_s24(navaid.record, 5), record_s24(navaid.record, 8), navaid.texts);
        count_printed_lines(src, list_navaid(NavaidKind::VOR, navaid, settings));
        seen_vor = true;
        break;
      case RECORD_SEPARATOR:
        if (settings.hex_dump) {
          dump_bytes(src.notes, navaid.record.bytes, length, settings);
          std::fputs("\n", src.notes);
          count_printed_lines(src, 1);
        }
        if (seen_vor) return;
        break;
    }
  }
}

}  // namespace

void list_vors(ByteSource& src, const HeaderBlock& header, NavaidBuffers& navaid,
               const Settings& settings) {
  navaid.list_count = 0;
  for (int channel = 0; channel < VOR_CHANNELS; ++channel) {
    if (user_abort(src)) return;
    int32_t v = vor_index_value(header, channel);
    if (v == 0) continue;
    // Emptiness is judged on v itself: 80 FF FF (v = -128) is a chain at 0.
    uint32_t chain_start = static_cast<uint32_t>(v) + VOR_CHAIN_BIAS;
    if (settings.hex_dump) {
      vor_frequency_text(channel, navaid.texts);
      std::fprintf(src.notes, "\n--- %s  ", navaid.texts.freq_text);
      std::fprintf(src.notes, "(offset=%08lX)", static_cast<unsigned long>(chain_start));
      std::fputs("\n\n", src.notes);
      count_printed_lines(src, 3);
    }
    seek_to(src, chain_start);
    list_chain(src, channel, navaid, settings);
  }
}
