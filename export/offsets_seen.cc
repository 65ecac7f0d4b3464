#include "offsets_seen.h"

bool OffsetsSeen::first_time(uint64_t offset) {
  uint64_t page = offset >> PAGE_SHIFT;
  if (page != last_page_) {
    std::unique_ptr<uint64_t[]>& bits = pages_[page];
    if (!bits) bits = std::make_unique<uint64_t[]>(PAGE_WORDS);  // zeroed: nothing met yet
    last_page_ = page;
    last_bits_ = bits.get();
  }
  uint64_t in_page = offset & ((uint64_t{1} << PAGE_SHIFT) - 1);
  uint64_t& word = last_bits_[in_page / 64];
  uint64_t bit = uint64_t{1} << (in_page % 64);
  if ((word & bit) != 0) return false;
  word |= bit;
  return true;
}
