#include "scenery_file.h"

#include <cstdio>

#include "settings.h"

namespace {

// Fills record bytes 1 .. length-1; the end of the data inside a record is
// stored as 0xFF and the record is still handed on. A key waits for the
// record's end: the last navaid listed is always a whole one.
void read_record_body(ByteSource& src, RecordBuffer& record, int length) {
  for (int i = 1; i < length; ++i)
    record.bytes[i] = static_cast<uint8_t>(read_record_byte(src));
}

int chain_record_length(int16_t type) {
  switch (type) {
    case RECORD_NULL: return NULL_RECORD_LENGTH;
    case RECORD_VOR: return VOR_RECORD_LENGTH;
    case RECORD_VOR_ILS: return VOR_ILS_RECORD_LENGTH;
    case RECORD_SEPARATOR: return SEPARATOR_RECORD_LENGTH;
    default: return 0;
  }
}

// Values print as 16-bit numbers, so the end marker shows as FFFF.
unsigned as_16_bit(int16_t value) { return static_cast<uint16_t>(value); }

}  // namespace

int32_t read_s24(const uint8_t* bytes) {
  uint32_t v = bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16);
  if (v > 0x7FFFFF) v |= 0xFF000000u;
  return static_cast<int32_t>(v);
}

int32_t vor_index_value(const HeaderBlock& header, int channel) {
  return read_s24(&header.bytes[VOR_INDEX_OFFSET + VOR_INDEX_ENTRY_SIZE * channel]);
}

int read_chain_record(ByteSource& src, RecordBuffer& record) {
  // The chain loop has asked for a key just before: a key that came since
  // ends the chain at the next record, never as an unknown type here.
  int16_t type = read_record_byte(src);
  int length = chain_record_length(type);
  if (length == 0) {
    ++src.unknown_records;
    if (src.notes == nullptr) {
      for (int i = 0; i < 8; ++i) (void)read_record_byte(src);
      return 0;
    }
    std::fprintf(src.notes, "Unknown record type: %02X ", as_16_bit(type));
    for (int i = 0; i < 8; ++i)
      std::fprintf(src.notes, "%02X ", as_16_bit(read_record_byte(src)));
    std::fputs("\n", src.notes);
    count_printed_lines(src, 1);
    return 0;
  }
  record.at = src.offset - 1;  // the type byte just delivered
  record.bytes[0] = static_cast<uint8_t>(type);
  read_record_body(src, record, length);
  return length;
}

int64_t scan_ndb_record(ByteSource& src, RecordBuffer& record, bool& in_gap, int ndb_extra,
                        const Settings& settings) {
  // Counted in 64 bits: a long run of skipped bytes can neither wrap the
  // count nor make it look like END_OF_DATA.
  int64_t examined = 0;
  int16_t type;
  for (;;) {
    // Zero filler is skipped a block at a time.
    examined += take_zero_run(src);
    type = read_byte(src);
    if (type == END_OF_DATA) return END_OF_DATA;
    ++examined;
    if (type == RECORD_VOR || type == RECORD_VOR_ILS) break;
    if (type == RECORD_SEPARATOR) {
      if (settings.hex_dump && !in_gap) {
        std::fputs("--- \n", src.notes);
        count_printed_lines(src, 1);
      }
      in_gap = true;
      skip_bytes(src, SEPARATOR_RECORD_LENGTH - 1, settings);
    }
  }
  in_gap = false;
  record.at = src.offset - 1;  // the type byte just delivered
  int length = 1 + ndb_extra + 28;
  if (length > static_cast<int>(sizeof record.bytes)) length = sizeof record.bytes;
  record.bytes[0] = static_cast<uint8_t>(type);
  read_record_body(src, record, length);
  return examined + ndb_extra + 28;
}

void copy_text_field(const RecordBuffer& record, int first, TextField& field) {
  for (int i = 0; i < TEXT_FIELD_LENGTH; ++i)
    field.chars[i] = static_cast<char>(record.bytes[first + i]);
  field.chars[TEXT_FIELD_LENGTH] = '\0';
}
