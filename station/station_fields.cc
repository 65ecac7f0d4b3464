#include "station_fields.h"

#include <cmath>

namespace {

// The program's own words, each readable VALUE_COPY bytes at a time.
constexpr char kWords[][VALUE_COPY] = {"VOR", "NDB", "true", "false", "MHz", "kHz"};
enum Word { VOR_WORD, NDB_WORD, TRUE_WORD, FALSE_WORD, MHZ_WORD, KHZ_WORD };

void set_word(StationField& field, Word word, size_t length) { field = {kWords[word], length}; }

// The field's text, composed in its own slot up to end.
void set_composed(StationFields& fields, Field field, const char* end) {
  const char* slot = fields.text(field);
  fields[field] = {slot, static_cast<size_t>(end - slot)};
}

// value with `decimals` after the point, in the field's own slot.
void set_fixed(StationFields& fields, Field field, double value, int decimals) {
  char* slot = fields.text(field);
  char* end = put_fixed(slot, value, decimals);
  if (end != slot) set_composed(fields, field, end);
}

// The comparison's fields: what --against found.
void list_today_fields(const StationToday& today, StationFields& fields) {
  if (today.word == nullptr) return;
  char* word = fields.text(Field::TODAY);
  const size_t length = today.word_length < VALUE_COPY ? today.word_length : VALUE_COPY - 1;
  std::memcpy(word, today.word, length);
  set_composed(fields, Field::TODAY, word + length);
  if (today.ident == nullptr) return;
  fields[Field::TODAY_IDENT] = {today.ident, today.ident_length};
  fields[Field::TODAY_NAME] = {today.name, today.name_length};
  // A VOR's in MHz to 10 kHz (nav.dat's step), an NDB's in kHz to a tenth.
  int32_t tenths = today.frequency_tenths_khz;
  if (tenths > 0) {
    char* out = fields.text(Field::TODAY_FREQUENCY);
    if (today.vor) {
      int32_t hundredths = (tenths + 50) / 100;
      out = put_decimal(out, static_cast<uint64_t>(hundredths / 100));
      *out++ = '.';
      *out++ = static_cast<char>('0' + hundredths / 10 % 10);
      *out++ = static_cast<char>('0' + hundredths % 10);
    } else {
      out = put_decimal(out, static_cast<uint64_t>(tenths / 10));
      *out++ = '.';
      *out++ = static_cast<char>('0' + tenths % 10);
    }
    set_composed(fields, Field::TODAY_FREQUENCY, out);
  }
  set_fixed(fields, Field::TODAY_LATITUDE, today.latitude, 6);
  set_fixed(fields, Field::TODAY_LONGITUDE, today.longitude, 6);
  set_fixed(fields, Field::MOVED_NM, today.moved_nm, 2);
  // No way to speak of where it stands from the same place.
  if (today.moved_nm >= 0.005) set_fixed(fields, Field::MOVED_BEARING, today.moved_bearing, 1);
}

}  // namespace

void list_station_fields(const Station& station, StationFields& fields) {
  // No value until one is composed: a store of zeros, not a loop of 21.
  fields.list = {};
  bool vor = station.kind == StationKind::VOR;
  set_word(fields[Field::KIND], vor ? VOR_WORD : NDB_WORD, 3);
  if (station.ils)
    set_word(fields[Field::ILS], TRUE_WORD, 4);
  else
    set_word(fields[Field::ILS], FALSE_WORD, 5);
  fields[Field::IDENT] = {station.ident, station.ident_length};
  fields[Field::NAME] = {station.name, station.name_length};
  char* frequency_text = fields.text(Field::FREQUENCY_TEXT);
  std::memcpy(frequency_text, station.frequency_text, sizeof station.frequency_text);
  set_composed(fields, Field::FREQUENCY_TEXT, frequency_text + station.frequency_text_length);
  if (vor) {
    // The channel's text is already a plain number: 108.20 to 117.90.
    fields[Field::FREQUENCY] = fields[Field::FREQUENCY_TEXT];
  } else {
    const uint8_t* bcd = station.ndb_frequency;
    char* frequency = fields.text(Field::FREQUENCY);
    char* end = put_ndb_khz(frequency, bcd[0], bcd[1], bcd[2]);
    // No plain number where the BCD bytes are not decimal digits.
    if (end == frequency)
      fields[Field::FREQUENCY] = {nullptr, 0};
    else
      set_composed(fields, Field::FREQUENCY, end);
  }
  set_word(fields[Field::FREQUENCY_UNIT], vor ? MHZ_WORD : KHZ_WORD, 3);
  set_composed(fields, Field::LATITUDE,
               put_latitude_degrees(fields.text(Field::LATITUDE), station.latitude_raw));
  set_composed(fields, Field::LONGITUDE,
               put_longitude_degrees(fields.text(Field::LONGITUDE), station.longitude_raw));
  if (vor)
    set_composed(fields, Field::CHANNEL,
                 put_decimal(fields.text(Field::CHANNEL), static_cast<uint64_t>(station.channel)));
  else
    fields[Field::CHANNEL] = {nullptr, 0};
  set_composed(
      fields, Field::RECORD_TYPE,
      put_decimal(fields.text(Field::RECORD_TYPE), static_cast<uint64_t>(station.record_type)));
  set_composed(fields, Field::OFFSET, put_decimal(fields.text(Field::OFFSET), station.offset));
  if (station.has_variation)
    set_composed(
        fields, Field::MAGNETIC_VARIATION,
        put_thousandths(fields.text(Field::MAGNETIC_VARIATION), station.variation_thousandths));
  if (station.today != nullptr) list_today_fields(*station.today, fields);
}
