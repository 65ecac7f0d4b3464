#include "scenery_file.h"

#include <cstdio>

#include "byte_words.h"

namespace {

// Fills record bytes 1 .. length-1; the end of the data inside a record is
// stored as 0xFF and the record is still handed on. A key waits for the
// record's end: the last navaid listed is always a whole one.
void read_record_body(ByteSource& src, RecordBuffer& record, int length) {
  read_record_bytes(src, record.bytes + 1, length - 1);
}

// Whether the NDB scan stops at byte: a record start or a gap record.
bool is_ndb_scan_mark(uint8_t byte) {
  return byte == RECORD_VOR || byte == RECORD_VOR_ILS || byte == RECORD_SEPARATOR;
}

// Takes the bytes before the next record start or gap record out of the
// block in hand, as the scan would read them one by one, each after a
// keyboard test of its own (see tested_bytes_available). Eight a step:
// 0x04 and 0x05 differ only in their lowest bit.
int take_ndb_filler(ByteSource& src) {
  int available = tested_bytes_available(src);
  const uint8_t* bytes = src.buffer + src.pos;
  if (available <= 0 || is_ndb_scan_mark(bytes[0])) return 0;  // records back to back
  int n = 0;
  for (; n + 8 <= available; n += 8) {
    uint64_t word = load_word(bytes + n);
    uint64_t marks =
        bytes_equal(word | EVERY_BYTE, RECORD_VOR_ILS) | bytes_equal(word, RECORD_SEPARATOR);
    if (marks != 0) {
      n += first_flagged_byte(marks);
      break;
    }
  }
  while (n < available && !is_ndb_scan_mark(bytes[n])) ++n;
  pass_tested_bytes(src, n);
  return n;
}

// Values print as 16-bit numbers, so the end marker shows as FFFF.
unsigned as_16_bit(int16_t value) { return static_cast<uint16_t>(value); }

}  // namespace

int32_t vor_index_value(const HeaderBlock& header, int channel) {
  return read_s24(&header.bytes[VOR_INDEX_OFFSET + VOR_INDEX_ENTRY_SIZE * channel]);
}

namespace detail {

int read_chain_record_across(ByteSource& src, RecordBuffer& record) {
  int16_t type = read_record_byte(src);
  int length = chain_record_length(type);
  if (length == 0) {
    // The end of the file where a type is due is no record of an unknown
    // type: the chain points past the file's end (a key or a failed read
    // ends the data too, but is no fault of the chain).
    if (type == END_OF_DATA && !src.stop_seen && src.read_error == 0)
      ++src.chains_past_end;
    else
      ++src.unknown_records;
    if (src.notes == nullptr) {
      for (int i = 0; i < 8; ++i) (void)read_record_byte(src);
      return 0;
    }
    put_format(*src.notes, "Unknown record type: %02X ", as_16_bit(type));
    for (int i = 0; i < 8; ++i) put_format(*src.notes, "%02X ", as_16_bit(read_record_byte(src)));
    put_string(*src.notes, "\n");
    count_printed_lines(src, 1);
    return 0;
  }
  record.at = src.offset - 1;  // the type byte just delivered
  record.bytes[0] = static_cast<uint8_t>(type);
  read_record_body(src, record, length);
  return length;
}

bool scan_ndb_record_across(ByteSource& src, RecordBuffer& record, bool& in_gap) {
  int16_t type;
  for (;;) {
    // Filler is passed over in steps: zeros 64 bytes at a time, any other
    // filler 8 at a time.
    take_zero_run(src);
    take_ndb_filler(src);
    type = read_byte(src);
    if (type == END_OF_DATA) return false;
    if (type == RECORD_VOR || type == RECORD_VOR_ILS) break;
    if (type == RECORD_SEPARATOR) {
      if (src.echo_skipped && src.notes != nullptr && !in_gap) {
        put_string(*src.notes, "--- \n");
        count_printed_lines(src, 1);
      }
      in_gap = true;
      skip_bytes(src, SEPARATOR_RECORD_LENGTH - 1);
    }
  }
  in_gap = false;
  record.at = src.offset - 1;  // the type byte just delivered
  record.bytes[0] = static_cast<uint8_t>(type);
  read_record_body(src, record, NDB_RECORD_LENGTH);
  return true;
}

}  // namespace detail
