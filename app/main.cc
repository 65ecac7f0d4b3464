// zendril: lists the VORs and NDBs stored in the FS5 scenery file world3.bgl.
#include "run_listing.h"
#include "standard_output.h"

namespace {
Listing listing;  // the run's buffers have static lifetime; nothing is allocated
}

int main(int argc, char** argv) {
  // Lines shown on a terminal or console count toward the keyboard's next
  // question, so that a key still stops a run that prints a line a record.
  if (prepare_standard_output()) listing.source.tests_per_line = KEY_TESTS_PER_TERMINAL_LINE;
  if (!apply_command_line(argc, argv, listing.settings)) return finish_output(0);
  return finish_output(run_listing(listing));
}
