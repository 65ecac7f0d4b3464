// zendril: lists the VORs and NDBs stored in the FS5 scenery file world3.bgl.
#include "run_listing.h"
#include "standard_output.h"

namespace {
// The run's buffers have static lifetime; nothing is allocated.
ZendrilRun run;
TextOutput report;  // the report's one way to standard output
}  // namespace

int main(int argc, char** argv) {
  const bool terminal = prepare_standard_output();
  use_standard_output(report, terminal);
  // Lines shown on a terminal or console count toward the keyboard's next
  // question, so that a key still stops a run that prints a line a record.
  if (terminal) run.listing.source.tests_per_line = KEY_TESTS_PER_TERMINAL_LINE;
  if (!apply_command_line(argc, argv, run.settings)) {
    print_help(report);
    return finish_output(report, 0);
  }
  int status = finish_output(report, run_listing(run, report));
  // After the whole report, and beside it: its bytes stay those of a run
  // that read to the end, and the status stays 0.
  if (run.listing.source.key_stopped) std::fputs("zendril: listing stopped by a key\n", stderr);
  return status;
}
