// Decoding of 24-bit values, the VOR index and the text field copy.
#include <gtest/gtest.h>

#include "scenery_file.h"

namespace {

TEST(ReadS24, SignExtendsFromBit23) {
  const struct {
    uint8_t bytes[3];
    int32_t value;
  } cases[] = {
      {{0x00, 0x00, 0x00}, 0},        {{0x10, 0x27, 0x00}, 10000},
      {{0xFF, 0xFF, 0xFF}, -1},       {{0x00, 0x00, 0x80}, -8388608},
      {{0xFF, 0xFF, 0x7F}, 8388607},  {{0x80, 0xFF, 0xFF}, -128},
      {{0x01, 0x02, 0x03}, 0x030201},
  };
  for (const auto& c : cases) EXPECT_EQ(read_s24(c.bytes), c.value);
  // From a record, where the byte after the three is loaded with them: it
  // must not show, whatever it holds.
  for (const auto& c : cases) {
    for (int at : {4, 5, 7, 8}) {
      for (uint8_t after : {uint8_t{0x00}, uint8_t{0x80}, uint8_t{0xFF}}) {
        RecordBuffer record;
        std::copy(std::begin(c.bytes), std::end(c.bytes), record.bytes + at);
        record.bytes[at + 3] = after;
        EXPECT_EQ(record_s24(record, at), c.value) << at << " " << int{after};
      }
    }
  }
}

TEST(VorIndexValue, ReadsFiveByteEntriesFromOffset0x81) {
  HeaderBlock header;
  const uint8_t first[] = {0x10, 0x27, 0x00, 0xAA, 0xBB};
  const uint8_t last[] = {0x80, 0xFF, 0xFF, 0xCC, 0xDD};
  std::copy(std::begin(first), std::end(first), header.bytes + 0x81);
  std::copy(std::begin(last), std::end(last), header.bytes + 0x81 + 5 * 194);
  EXPECT_EQ(vor_index_value(header, 0), 10000);
  EXPECT_EQ(vor_index_value(header, 1), 0);
  EXPECT_EQ(vor_index_value(header, 194), -128);
  EXPECT_EQ(0x81 + 5 * VOR_CHANNELS, 1104);  // the index ends before offset 1104
}

TEST(CopyTextField, Copies29CharactersAndTerminates) {
  RecordBuffer record;
  for (int i = 0; i < 54; ++i) record.bytes[i] = static_cast<uint8_t>('A' + i % 26);
  TextField field;
  copy_text_field(record, 15, field);
  EXPECT_EQ(std::string(field.chars), "PQRSTUVWXYZABCDEFGHIJKLMNOPQR");
  copy_text_field(record, 13, field);
  EXPECT_EQ(std::string(field.chars).size(), 29u);
  EXPECT_EQ(field.chars[0], 'N');
}

}  // namespace
