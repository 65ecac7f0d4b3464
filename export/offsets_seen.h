// Which file offsets the export has met: each record is exported once,
// however many index entries or chains reach it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

// A bit per byte of the file, in pages of 64 KiB of the file that are made
// as the reading reaches them: memory follows what was read (an eighth of
// it at most), not the offsets a hostile index names.
class OffsetsSeen {
 public:
  // True the first time `offset` is given, false ever after.
  bool first_time(uint64_t offset);

 private:
  static constexpr unsigned PAGE_SHIFT = 16;
  static constexpr size_t PAGE_WORDS = (size_t{1} << PAGE_SHIFT) / 64;
  std::unordered_map<uint64_t, std::unique_ptr<uint64_t[]>> pages_;
  uint64_t last_page_ = UINT64_MAX;  // consecutive records share a page
  uint64_t* last_bits_ = nullptr;
};
