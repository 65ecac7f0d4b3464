// The frame of the report through the real binary: help, the open, the
// banner, range lines, list heads and counts, and the exit status.
#include <gtest/gtest.h>

#include "report_text.h"
#include "run_zendril.h"

namespace {

const std::string kHelp =
    "\n\nZENDRIL version: 1.0 10/08/93 qtm     by Kovantel\n\n"
    "Scan FS5 WORLD3.BGL file and dump VOR info\n"
    "use:  ZENDRIL [switches]  ; world3.bgl must be in same directory for now\n"
    "  /D  include HEX dump \n"
    "  /E  Output in CSV format \n"
    "  /RminLat,maxLat,minLong,maxLong  ; specify range in deg.\n";

const std::string kCannotOpen = "Can't open file: world3.bgl\n";

const SceneryImage kEmpty;

// One VOR on channel 0, to tell a listed file from an empty one.
SceneryImage one_vor() {
  SceneryImage image;
  chain(image, 0, 2000, {vor(0, 0, "ONE  FIRST"), separator()});
  return image;
}
const std::string kOneVorLine = vor_line("108.20", "ONE  FIRST", "  0  0.00N", "  0  0.00E") + "\n";

TEST(Help, PrintsOnlyTheHelpTextWhateverElseIsGiven) {
  const std::vector<std::string> arg_sets[] = {{"/?"}, {"/D", "/?", "/E"}, {"/T/?"}, {"x", "/?"}};
  for (const auto& args : arg_sets) {
    SCOPED_TRACE(args.size());
    EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, args), kHelp));
    // The file is never opened: its absence changes nothing.
    EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, args, no_file()), kHelp));
  }
}

TEST(Open, AMissingFileIsReportedWithStatusOne) {
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {}, no_file()), kCannotOpen, 1));
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {"/E"}, no_file()), kCannotOpen, 1));
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {"/T"}, no_file()),
                              trace_banner() + kCannotOpen, 1));
}

TEST(Open, ADirectoryOfThatNameIsNoFile) {
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {}, directory_named("world3.bgl")), kCannotOpen, 1));
  EXPECT_TRUE(printed_exactly(
      run_zendril(kEmpty, {}, directory_named("WORLD3.BGL")), kCannotOpen, 1));
}

TEST(Open, FindsTheFileWhateverTheCaseOfItsName) {
  for (const char* name : {"WORLD3.BGL", "World3.Bgl", "world3.BGL"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(printed_exactly(run_zendril(one_vor(), {}, named(name)),
                                report(kOneVorLine, 1, "", 0)));
  }
  // Only the case may differ.
  EXPECT_TRUE(printed_exactly(run_zendril(one_vor(), {}, named("world3.bgl.bak")),
                              kCannotOpen, 1));
}

TEST(Frame, AnEmptyFileGivesTheFrameWithBothCountsZero) {
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {}), report("", 0, "", 0)));
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {"/E"}), ""));
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {"/D"}), report("", 0, "", 0)));
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {"/T"}), trace_banner() + report("", 0, "", 0)));
  EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, {"/T", "/E"}), trace_banner()));
}

TEST(Frame, RangeLinesShowTheBoundsTheSwitchGave) {
  const struct {
    std::vector<std::string> args;
    RangeBox range;
  } cases[] = {
      {{"/R"}, {0, 0, 0, 0}},
      {{"/r10,20,30,40"}, {10, 20, 30, 40}},
      {{"/R10,20"}, {10, 20, 0, 0}},
      {{"/R10,,20,30"}, {10, 0, 20, 30}},
      {{"/R1,2,3,4/E"}, {1, 2, 3, 4}},  // the /E is part of the fourth field
      {{"/R40000,70000,65536,0"}, {-25536, 4464, 0, 0}},
      // Only the first 79 characters of an over-long field count (all of
      // its digits would give -7282).
      {{"/R" + std::string(79, '1') + std::string(100000 - 79, '2') + ",-1,2,3"},
       {29127, -1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0].substr(0, 30));
    // A Windows command line holds at most 32767 characters.
    if (under_wine() && c.args[0].size() > 32000) continue;
    EXPECT_TRUE(printed_exactly(run_zendril(kEmpty, c.args), report("", 0, "", 0, c.range)));
  }
}

TEST(Output, AFullDiskIsAFailureWithOneLineOnStderr) {
  if (under_wine()) GTEST_SKIP() << "wine's C runtime loses the cause of a failed write to /dev/full";
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"/?"}}) {
    RunResult result = run_zendril(one_vor(), args, stdout_to("/dev/full"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "zendril: write error: No space left on device\n");
  }
}

TEST(Output, AClosedStandardOutputIsAFailureToo) {
  if (under_wine()) GTEST_SKIP() << "wine gives a process with no descriptor 1 no cause to report";
  // The file opened in its place must not be written to either.
  RunResult result = run_zendril(one_vor(), {}, stdout_closed());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zendril: write error: Bad file descriptor\n");
}

}  // namespace
