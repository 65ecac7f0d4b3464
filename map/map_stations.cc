#include "map_stations.h"

#include <algorithm>
#include <cstring>

#include "composed_text.h"
#include "decimal_texts.h"

namespace {

constexpr size_t TEXT_BLOCK_SIZE = 64 * 1024;

// A text's length as the station gives it, never past its field.
size_t kept_length(uint8_t length, size_t field_size) {
  return std::min<size_t>(length, field_size - 1);
}

}  // namespace

SymbolKind symbol_kind(const Station& station) {
  if (station.kind == StationKind::NDB) return SymbolKind::NDB;
  return station.ils ? SymbolKind::VOR_ILS : SymbolKind::VOR;
}

// Each text copied as its whole field, zero byte and all, the next written
// over what follows its end: three copies of a known size, no search for
// the ends, whose lengths the station holds.
char* MapStations::room_for(size_t size) {
  if (blocks_.empty() || TEXT_BLOCK_SIZE - block_used_ < size) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(TEXT_BLOCK_SIZE));
    block_used_ = 0;
  }
  return blocks_.back().get() + block_used_;
}

const char* MapStations::keep_texts(const Station& station) {
  constexpr size_t MOST =
      sizeof station.ident + sizeof station.name + sizeof station.frequency_text;
  char* const texts = room_for(MOST);
  char* at = texts;
  std::memcpy(at, station.ident, sizeof station.ident);
  at += kept_length(station.ident_length, sizeof station.ident);
  *at++ = '\0';
  std::memcpy(at, station.name, sizeof station.name);
  at += kept_length(station.name_length, sizeof station.name);
  *at++ = '\0';
  std::memcpy(at, station.frequency_text, sizeof station.frequency_text);
  at += kept_length(station.frequency_text_length, sizeof station.frequency_text);
  *at++ = '\0';
  block_used_ += static_cast<size_t>(at - texts);
  return texts;
}

// The comparison's texts: what changed, today's name, frequency with its
// unit, position in decimal degrees and how far it moved, and which way.
void MapStations::keep_today(const StationToday& today, MapStation& kept) {
  constexpr size_t MOST = 32 + TODAY_NAME_UTF8_MOST + 1 + 3 * 64;
  char* const texts = room_for(MOST);
  char* at = texts;
  auto put = [&](const char* text, size_t length) {
    std::memcpy(at, text, length);
    at += length;
    *at++ = '\0';
  };
  put(today.word, std::min<size_t>(std::strlen(today.word), 31));
  if (today.ident != nullptr) {
    put(today.name, today.name_length);
    // Each text made in place, then ended.
    auto end = [&](char* stop) {
      at = stop;
      *at++ = '\0';
    };
    const int32_t tenths = today.frequency_tenths_khz;
    if (tenths > 0) {
      end(today.vor ? put_literal(put_fixed(at, (tenths + 50) / 100 / 100.0, 2), " MHz")
                    : put_literal(put_fixed(at, tenths / 10.0, 1), " kHz"));
    } else {
      end(at);
    }
    end(put_fixed(put_literal(put_fixed(at, today.latitude, 6), ", "), today.longitude, 6));
    if (today.moved_nm >= 0.005) {
      end(put_literal(
          put_fixed(put_literal(put_fixed(at, today.moved_nm, 2), " NM, "), today.moved_bearing, 1),
          "\xC2\xB0"));
    } else {
      end(at);
    }
  } else {
    for (int i = 0; i < 4; ++i) put("", 0);
  }
  block_used_ += static_cast<size_t>(at - texts);
  kept.today = texts;
  kept.changes = today.changes;
  compared_ = true;
  for (int c = 0; c < CHANGE_KINDS; ++c)
    if (CHANGE_STYLES[c].bit == 0 ? today.changes == 0
                                  : (today.changes & CHANGE_STYLES[c].bit) != 0)
      ++change_counts_[c];
}

void MapStations::add(const Station& station) {
  ++count_;
  if (over_limit()) {
    // No map will be drawn: what is kept can go at once.
    if (!kept_.empty()) {
      std::deque<MapStation>().swap(kept_);
      blocks_.clear();
    }
    return;
  }
  MapStation kept;
  kept.latitude = station.latitude;
  kept.longitude = station.longitude;
  kept.latitude_raw = station.latitude_raw;
  kept.longitude_raw = station.longitude_raw;
  kept.kind = symbol_kind(station);
  kept.offset = station.offset;
  kept.channel = static_cast<int16_t>(station.channel);
  kept.texts = keep_texts(station);
  kept.ident_length = static_cast<uint8_t>(kept_length(station.ident_length, sizeof station.ident));
  kept.name_length = static_cast<uint8_t>(kept_length(station.name_length, sizeof station.name));
  kept.frequency_length = static_cast<uint8_t>(
      kept_length(station.frequency_text_length, sizeof station.frequency_text));
  if (station.today != nullptr && station.today->word != nullptr) keep_today(*station.today, kept);
  kept_.push_back(kept);
  ++kind_counts_[static_cast<int>(kept.kind)];
  south_most_ = std::min(south_most_, station.latitude);
  north_most_ = std::max(north_most_, station.latitude);
}
