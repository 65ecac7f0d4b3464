// The layout of world3.bgl as far as the navaid listing reads it, and the
// readers that take records out of the byte source.
//
// The first 2000 bytes hold, from offset 0x81, an index of 195 VOR channels
// (5 bytes each; bytes 0-2 a signed 24-bit value v, 0 for an empty channel,
// else a chain at v + 0x80). A chain is a run of records, each opened by its
// type byte. NDB records have no index: they lie in a fixed stretch of the
// file that is scanned byte by byte. Numbers are little-endian.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "byte_source.h"

constexpr int HEADER_SIZE = 2000;
constexpr int VOR_CHANNELS = 195;
constexpr int VOR_INDEX_OFFSET = 0x81;
constexpr int VOR_INDEX_ENTRY_SIZE = 5;
constexpr uint32_t VOR_CHAIN_BIAS = 0x80;

constexpr uint32_t NDB_STRETCH_START = 0x10779;  // 67449
constexpr uint32_t NDB_STRETCH_END = 0x26ADA;    // 158426, first offset after it
constexpr int NDB_EXTRA = 12;  // the NDB record is the type byte and NDB_EXTRA + 28 more
constexpr int NDB_RECORD_LENGTH = 1 + NDB_EXTRA + 28;

enum RecordType : uint8_t {
  RECORD_NULL = 0x00,
  RECORD_VOR = 0x04,
  RECORD_VOR_ILS = 0x05,
  RECORD_SEPARATOR = 0x15,  // in the NDB stretch: a gap record
};
constexpr int NULL_RECORD_LENGTH = 1;
constexpr int VOR_RECORD_LENGTH = 44;
constexpr int VOR_ILS_RECORD_LENGTH = 54;
constexpr int SEPARATOR_RECORD_LENGTH = 9;

constexpr int VOR_TEXT_FIELD_AT = 15;  // first byte of a VOR record's text field
constexpr int NDB_TEXT_FIELD_AT = 13;  // first byte of an NDB record's text field
constexpr int TEXT_FIELD_LENGTH = 29;  // identifier (4), separator (1), name (24)

struct HeaderBlock {
  uint8_t bytes[HEADER_SIZE] = {};
};

// The record last read, byte 0 its type. A reader writes only as many bytes
// as its record has; the rest keep what earlier records left.
struct RecordBuffer {
  uint8_t bytes[VOR_ILS_RECORD_LENGTH] = {};
  uint64_t at = 0;  // file offset of byte 0, the type byte
};

// Identifier, separator and name, as a terminated string.
struct TextField {
  char chars[TEXT_FIELD_LENGTH + 1] = {};
};

// Three bytes, least significant first, as a signed 24-bit value.
inline int32_t read_s24(const uint8_t* bytes) {
  uint32_t v = bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16);
  // Bit 23 shifted into the sign bit and back again carries the sign.
  return static_cast<int32_t>(v << 8) >> 8;
}

// read_s24 of record bytes at..at+2 (at + 4 within the record): the byte
// after them is loaded with them and shifted out, one load for three.
inline int32_t record_s24(const RecordBuffer& record, int at) {
  const uint8_t* bytes = record.bytes + at;
  if constexpr (std::endian::native != std::endian::little) return read_s24(bytes);
  uint32_t v;
  std::memcpy(&v, bytes, sizeof v);
  return static_cast<int32_t>(v << 8) >> 8;
}

// The index value of a VOR channel: 0 for no chain, else the chain lies at
// file offset value + 0x80.
int32_t vor_index_value(const HeaderBlock& header, int channel);

// The length of a chain record of type byte t, type byte included; 0 for a
// type no chain holds (END_OF_DATA included).
inline int chain_record_length(int16_t t) {
  switch (t) {
    case RECORD_NULL: return NULL_RECORD_LENGTH;
    case RECORD_VOR: return VOR_RECORD_LENGTH;
    case RECORD_VOR_ILS: return VOR_ILS_RECORD_LENGTH;
    case RECORD_SEPARATOR: return SEPARATOR_RECORD_LENGTH;
    default: return 0;
  }
}

// The inline readers' own way on when a record does not lie whole in the
// block in hand, or (read_chain_record) is of a type no chain holds: no
// interface of their own.
namespace detail {
int read_chain_record_across(ByteSource& src, RecordBuffer& record);
bool scan_ndb_record_across(ByteSource& src, RecordBuffer& record, bool& in_gap);
}  // namespace detail

// Reads one chain record into record. Returns its length (1, 44, 54 or 9), or
// 0 after counting and noting an "Unknown record type" line (to src.notes)
// for any other type byte, the end of the data included. The chain loop has
// asked for a key just before: a key that came since ends the chain at the
// next record, never as an unknown type here. A record whole in the block is
// taken in one step.
inline int read_chain_record(ByteSource& src, RecordBuffer& record) {
  int available = src.fill - src.pos;
  if (available <= 0) return detail::read_chain_record_across(src, record);
  const uint8_t* bytes = src.buffer + src.pos;
  int length = chain_record_length(bytes[0]);
  if (length == 0 || length > available) return detail::read_chain_record_across(src, record);
  record.at = src.offset;
  copy_record_bytes(record.bytes, bytes, length);
  src.pos += length;
  src.offset += static_cast<unsigned>(length);
  return length;
}

// Looks for the next NDB record from the current place, passing over gap
// records and stray bytes (echoed when src.echo_skipped), and reads its
// NDB_RECORD_LENGTH bytes into record. False when the data ended (or a key
// came) first. in_gap carries over between calls so that a run of gaps is
// announced once. The stretch holds its records mostly back to back: one
// that starts at the next byte and lies whole in the block is taken in one
// step, its type byte after a keyboard test of its own as read_byte reads it.
inline bool scan_ndb_record(ByteSource& src, RecordBuffer& record, bool& in_gap) {
  static_assert(NDB_RECORD_LENGTH <= sizeof record.bytes);
  const uint8_t* bytes = src.buffer + src.pos;
  if (src.fill - src.pos < NDB_RECORD_LENGTH ||
      (bytes[0] != RECORD_VOR && bytes[0] != RECORD_VOR_ILS))
    return detail::scan_ndb_record_across(src, record, in_gap);
  if (user_abort(src)) return false;
  in_gap = false;
  record.at = src.offset;
  copy_record_bytes(record.bytes, bytes, NDB_RECORD_LENGTH);
  src.pos += NDB_RECORD_LENGTH;
  src.offset += NDB_RECORD_LENGTH;
  return true;
}

// Copies the 29 characters from record byte `first` on into field.
inline void copy_text_field(const RecordBuffer& record, int first, TextField& field) {
  std::memcpy(field.chars, record.bytes + first, TEXT_FIELD_LENGTH);
  field.chars[TEXT_FIELD_LENGTH] = '\0';
}
