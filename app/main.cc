// zendril: lists the VORs and NDBs stored in the FS5 scenery file world3.bgl.
#include "run_listing.h"
#include "standard_output.h"

namespace {
Listing listing;  // the run's buffers have static lifetime; nothing is allocated
}

int main(int argc, char** argv) {
  prepare_standard_output();
  if (!apply_command_line(argc, argv, listing.settings)) return finish_output(0);
  return finish_output(run_listing(listing));
}
