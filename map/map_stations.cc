#include "map_stations.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t TEXT_BLOCK_SIZE = 64 * 1024;

}  // namespace

SymbolKind symbol_kind(const Station& station) {
  if (station.kind == StationKind::NDB) return SymbolKind::NDB;
  return station.ils ? SymbolKind::VOR_ILS : SymbolKind::VOR;
}

const char* MapStations::keep_texts(const Station& station) {
  const std::string_view parts[] = {
      std::string_view(station.ident, strnlen(station.ident, sizeof station.ident)),
      std::string_view(station.name, strnlen(station.name, sizeof station.name)),
      std::string_view(station.frequency_text,
                       strnlen(station.frequency_text, sizeof station.frequency_text))};
  size_t size = 0;
  for (const auto& part : parts) size += part.size() + 1;
  if (blocks_.empty() || TEXT_BLOCK_SIZE - block_used_ < size) {
    blocks_.push_back(std::make_unique<char[]>(TEXT_BLOCK_SIZE));
    block_used_ = 0;
  }
  char* const texts = blocks_.back().get() + block_used_;
  char* at = texts;
  for (const auto& part : parts) {
    std::memcpy(at, part.data(), part.size());
    at += part.size();
    *at++ = '\0';
  }
  block_used_ += size;
  return texts;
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
  kept_.push_back(kept);
  ++kind_counts_[static_cast<int>(kept.kind)];
  south_most_ = std::min(south_most_, station.latitude);
  north_most_ = std::max(north_most_, station.latitude);
}
