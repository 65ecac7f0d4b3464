// Runs the real zendril binary in a fresh temporary directory and keeps what
// it printed, byte for byte, with its exit status.
//
// The binary is this build's zendril unless ZENDRIL_TEST_BINARY names
// another; ZENDRIL_TEST_EMULATOR, when set, is the program that runs it
// (for an .exe, the wine runner of a build with ZENDRIL_WINDOWS_BUILD). Under wine the same tables check the Windows
// build, whose standard output is in text mode.
#pragma once

#include <string>
#include <vector>

#include "scenery_image.h"

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

struct RunOptions {
  bool write_file = true;                // false: no world3.bgl at all
  std::string file_name = "world3.bgl";  // the name it gets on disk
  bool as_directory = false;             // make a directory of that name instead
  std::string stdout_path;               // non-empty: stdout goes to this file
  bool stdout_closed = false;            // start with no standard output at all
};

RunOptions no_file();
RunOptions named(const std::string& file_name);
RunOptions directory_named(const std::string& file_name);
RunOptions stdout_to(const std::string& path);
RunOptions stdout_closed();

RunResult run_zendril(const SceneryImage& image, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// True when the binary under test is zendril.exe under wine.
bool under_wine();

// `text` as the binary under test prints it: under wine every LF leaves as
// CR LF (so a CR LF in a format leaves as CR CR LF), elsewhere unchanged.
std::string as_printed(const std::string& text);

// Escapes control bytes and non-ASCII so that a failed comparison shows them.
std::string visible(const std::string& bytes);

#include <gtest/gtest.h>

// Exact stdout bytes (`out` as_printed), the exit status, and nothing on
// stderr. A mismatch is shown with control bytes made visible.
::testing::AssertionResult printed_exactly(const RunResult& result, const std::string& out,
                                           int status = 0);
