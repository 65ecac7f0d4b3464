#include "reading.h"

#include "ndb_list.h"
#include "vor_list.h"

void start_reading(Listing& listing, std::FILE* stream) {
  // Records are taken from our own 4000-byte block; a stdio buffer under it
  // would only copy every byte twice.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  listing.source.stream = stream;
  // A short file leaves the rest of the header zero: its channels are empty.
  (void)read_block(listing.source, listing.header.bytes, sizeof listing.header.bytes);
}

void read_vor_list(Listing& listing) {
  list_vors(listing.source, listing.header, listing.navaid, listing.settings);
}

void read_ndb_list(Listing& listing) {
  list_ndbs(listing.source, NDB_STRETCH_START, NDB_STRETCH_END, NDB_EXTRA, listing.in_gap,
            listing.navaid, listing.settings);
}

int finish_reading(Listing& listing) {
  std::fclose(listing.source.stream);
  listing.source.stream = nullptr;
  return listing.source.read_error;
}
