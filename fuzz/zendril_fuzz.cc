// libFuzzer target: one whole run of zendril per input, from the command
// line to the last count line, over a world3.bgl and a keyboard the input
// describes (layout in fuzz_input.h).
//
// Each run starts from a fresh ZendrilRun, which is the program's initial
// state. The program reads world3.bgl from the current directory, so every
// run steps into a private directory and back out.
#include <sys/stat.h>

#include <cstdint>

#include "fuzz_harness.h"
#include "run_listing.h"
#include "standard_output.h"

namespace {

ZendrilRun run;     // static like the program's own; reset for every run
TextOutput report;  // zendril's way to standard output, the pipe

const char* const FILE_NAMES[] = {"world3.bgl", "WORLD3.BGL", "World3.Bgl"};

// The scripted keyboard: a key arrives at question key_at and stays.
uint32_t key_at = 0;
uint32_t key_questions = 0;
bool scripted_key_waiting() { return key_at != 0 && ++key_questions >= key_at; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  start_fuzzing(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun input;
  split_input(data, size, "zendril", input);
  auto mode = static_cast<FileMode>(input.mode & 3);
  key_at = input.key_at;
  key_questions = 0;

  enter_work_dir();
  switch (mode) {
    case FILE_PLAIN: write_image(FILE_NAMES[0], input.length); break;
    case FILE_UPPER_CASE: write_image(FILE_NAMES[1], input.length); break;
    case FILE_NONE: break;
    case FILE_BEHIND_DIR:
      if (mkdir(FILE_NAMES[0], 0755) != 0) fail("cannot create the decoy directory");
      write_image(FILE_NAMES[2], input.length);
      break;
  }

  run = ZendrilRun{};
  use_standard_output(report, false);
  run.listing.source.key_waiting = scripted_key_waiting;
  if ((input.mode & 4) != 0) run.listing.source.key_test_interval = 1;
  if ((input.mode & 8) != 0) run.listing.source.tests_per_line = KEY_TESTS_PER_TERMINAL_LINE;
  if (apply_command_line(input.argc, input.argv, run.settings)) {
    int status = run_listing(run, report);
    int expected = mode == FILE_NONE ? EXIT_CANNOT_OPEN : EXIT_LISTED;
    if (status != expected) fail("wrong exit status for the file given");
  } else {
    print_help(report);
  }
  flush_text(report);
  leave_work_dir();
  return 0;
}
