#include "ndb_list.h"

#include "navaid_texts.h"
#include "scenery_file.h"
#include "settings.h"

void list_ndbs(ByteSource& src, uint32_t start, uint32_t end, int ndb_extra, bool& in_gap,
               NavaidBuffers& navaid, const Settings& settings) {
  seek_to(src, start);
  navaid.list_count = 0;
  // The end is tested only before each scan; the scan itself runs on past it
  // to the next record start.
  uint64_t current = start;
  while (current < end) {
    if (user_abort(src)) return;
    if (scan_ndb_record(src, navaid.record, in_gap, ndb_extra, settings) == END_OF_DATA) return;
    ndb_frequency_text(navaid.record, navaid.texts);
    copy_text_field(navaid.record, NDB_TEXT_FIELD_AT, navaid.field);
    // The record as read ends one byte before the field does: its last
    // character is taken as a blank, never as a byte an earlier record left.
    navaid.field.chars[TEXT_FIELD_LENGTH - 1] = ' ';
    format_position(record_s24(navaid.record, 4), record_s24(navaid.record, 7), navaid.texts);
    count_printed_lines(src, list_navaid(NavaidKind::NDB, navaid, settings));
    current = src.offset;
  }
}
