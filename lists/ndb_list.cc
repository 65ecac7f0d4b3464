#include "ndb_list.h"

SinkAnswer list_ndbs(ByteSource& src, uint32_t start, uint32_t end, bool& in_gap,
                     RecordBuffer& record, NavaidSink sink) {
  seek_to(src, start);
  Navaid navaid;
  navaid.kind = NavaidKind::NDB;
  navaid.record = record.bytes;
  // The end is tested only before each scan; the scan itself runs on past it
  // to the next record start.
  uint64_t current = start;
  while (current < end) {
    if (user_abort(src)) break;
    if (!scan_ndb_record(src, record, in_gap)) break;
    navaid.record_type = record.bytes[0];
    navaid.offset = record.at;
    std::memcpy(navaid.frequency, record.bytes + 1, sizeof navaid.frequency);
    navaid.latitude = record_s24(record, 4);
    navaid.longitude = record_s24(record, 7);
    copy_text_field(record, NDB_TEXT_FIELD_AT, navaid.text);
    // The record as read ends one byte before the field does: its last
    // character is taken as a blank, never as a byte an earlier record left.
    navaid.text.chars[TEXT_FIELD_LENGTH - 1] = ' ';
    if (SinkAnswer answer = sink.take(sink.context, navaid); answer != SinkAnswer::GO_ON)
      return answer;
    current = src.offset;
  }
  return SinkAnswer::GO_ON;
}
