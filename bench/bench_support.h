// What the benchmark programs share: child runs with their times and peak
// memory, callgrind's count of a whole process, and best and median.
#pragma once

#include <string>
#include <vector>

double now_seconds();

// Ends the benchmark: what failed, and errno's text.
[[noreturn]] void fail(const char* what);

struct ChildRun {
  double seconds = 0;
  long max_rss_kib = 0;
  bool succeeded = false;  // exited with status 0
};

// Runs args in dir with stdin on /dev/null and stdout on /dev/null (or on
// stdout_path when one is given), in a session of its own (no controlling
// terminal, so no keyboard stop); stderr goes to stderr_path when one is
// given. A run that fails ends the benchmark unless may_fail is set.
ChildRun run_child(const std::string& dir, const std::vector<std::string>& args,
                   const std::string& stderr_path = "", bool may_fail = false,
                   const std::string& stdout_path = "");

// The instructions callgrind counts for args run in dir (the whole process),
// or -1 when valgrind cannot be run.
double callgrind_instructions(const std::string& dir, const std::vector<std::string>& args);

struct Timing {
  std::vector<double> seconds;
  double best() const;
  double median() const;
};
