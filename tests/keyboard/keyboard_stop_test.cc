// The keyboard stop on a real terminal: a key stops a long listing, the
// report is still closed with its counts, and the terminal is left exactly
// as it was found, whatever way the run ends. Each test runs the real binary
// on a pseudo-terminal of its own over a file whose VOR chain is a long run
// of null records (one byte each; under /T each prints "Null").
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "pty_session.h"

namespace {

// Every VOR channel points at this chain: reading it 195 times takes a
// minute or more even where runs of null records are read fast, while a
// stopped run takes milliseconds.
constexpr long long kLongChain = 1000LL * 1000 * 1000;
constexpr int kLongChannels = 195;
// Channel 0 alone, short enough to read to its end under /T through a terminal.
constexpr long long kShortChain = 100 * 1000;
// The header ends where the chain begins: index entry 0 holds 2000 - 128.
constexpr int kHeaderSize = 2000;

constexpr int kModesTimeoutMs = 5000;
constexpr int kStopTimeoutMs = 2000;  // from the key to the end of the run
constexpr int kRunTimeoutMs = 20000;  // a run that never stops is killed here

std::string scratch;  // the suite's temporary directory

std::string make_fixture(const char* name, long long chain_length, int channels) {
  std::string dir = scratch + "/" + name;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/world3.bgl";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  unsigned char header[kHeaderSize] = {};
  const int v = kHeaderSize - 128;  // the chain starts at offset 2000
  for (int channel = 0; channel < channels; ++channel) {
    unsigned char* entry = header + 0x81 + 5 * channel;
    entry[0] = static_cast<unsigned char>(v & 0xFF);
    entry[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    entry[2] = static_cast<unsigned char>((v >> 16) & 0xFF);
  }
  bool ok = fd >= 0 && write(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
            ftruncate(fd, kHeaderSize + chain_length) == 0;  // sparse: zeros cost nothing
  if (fd >= 0) close(fd);
  return ok ? dir : "";
}

long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

long long count_of(const std::string& text, const std::string& what) {
  long long n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// The program's ignored signals, from /proc: bit n-1 stands for signal n.
unsigned long long ignored_signals(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/status";
  unsigned long long mask = 0;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::sscanf(line, "SigIgn: %llx", &mask) == 1) break;
    std::fclose(f);
  }
  return mask;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class KeyboardStop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/zendril-keyboard-XXXXXX";
    if (mkdtemp(dir) != nullptr) scratch = dir;
    long_dir = make_fixture("long", kLongChain, kLongChannels);
    short_dir = make_fixture("short", kShortChain, 1);
  }
  static void TearDownTestSuite() {
    for (const std::string& dir : {long_dir, short_dir}) {
      std::remove((dir + "/world3.bgl").c_str());
      std::remove((dir + "/report.txt").c_str());
      rmdir(dir.c_str());
    }
    rmdir(scratch.c_str());
  }
  void SetUp() override {
    ASSERT_FALSE(long_dir.empty());
    ASSERT_FALSE(short_dir.empty());
  }
  void TearDown() override { end_session(session); }

  testing::AssertionResult start(const SessionOptions& options) {
    std::string error = start_session(session, options);
    if (error.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << error;
  }

  // Our modes go on, the run goes on without a key, then a key stops it
  // within kStopTimeoutMs.
  void expect_key_stops(const char* key = "x") {
    ASSERT_TRUE(pump_until(session, keyboard_modes_on, kModesTimeoutMs))
        << "keyboard modes never applied: " << describe_modes(modes_now(session));
    pump(session, 100);
    ASSERT_FALSE(session.exited) << "the run ended before any key";
    type_keys(session, key);
    long pressed = now_ms();
    ASSERT_TRUE(wait_exit(session, kStopTimeoutMs)) << "the key did not stop the run";
    EXPECT_LT(now_ms() - pressed, kStopTimeoutMs);
  }

  void expect_exit_zero() {
    ASSERT_TRUE(session.exited);
    ASSERT_TRUE(WIFEXITED(session.status)) << "wait status " << session.status;
    EXPECT_EQ(WEXITSTATUS(session.status), 0);
  }

  void expect_terminal_as_found() {
    termios after = modes_now(session);
    EXPECT_TRUE(same_modes(after, session.before))
        << "before: " << describe_modes(session.before) << "\nafter:  " << describe_modes(after);
  }

  static std::string long_dir;
  static std::string short_dir;
  Session session;
};

std::string KeyboardStop::long_dir;
std::string KeyboardStop::short_dir;

// The report of the fixture is the frame alone: it holds no navaids.
void expect_closed_report(const std::string& out) {
  EXPECT_NE(out.find(" VOR LIST"), std::string::npos);
  EXPECT_NE(out.find("\n 0 VORs in list.\n\n"), std::string::npos);
  EXPECT_NE(out.find(" NDB LIST"), std::string::npos);
  EXPECT_TRUE(ends_with(out, "\n 0 NDBs in list.\n"))
      << "report ends: " << out.substr(out.size() > 200 ? out.size() - 200 : 0);
}

struct KeyCase {
  const char* name;
  Output output;
  bool trace;            // /T: every null record read prints a line
  bool typed_ahead;      // the key was typed before the start
  bool stdin_from_file;  // stdin a large regular file: never a key by itself
};

const KeyCase kKeyCases[] = {
    {"output on the terminal", Output::Terminal, true, false, false},
    {"output to a file", Output::File, true, false, false},
    {"output to /dev/null", Output::DevNull, false, false, false},
    {"stdin from a file", Output::Terminal, true, false, true},
    {"key typed before the start", Output::Terminal, true, true, false},
    {"key typed before the start, output to a file", Output::File, true, true, false},
};

TEST_F(KeyboardStop, AKeyStopsTheReadingAndTheReportIsClosed) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.dir = long_dir;
    if (c.trace) options.args.emplace_back("/T");
    options.output = c.output;
    if (c.stdin_from_file) options.stdin_file = long_dir + "/world3.bgl";
    if (c.typed_ahead) options.typed_ahead = "x";
    ASSERT_TRUE(start(options));
    if (c.typed_ahead) {
      long started = now_ms();
      ASSERT_TRUE(wait_exit(session, kStopTimeoutMs)) << "the key typed ahead did not stop the run";
      EXPECT_LT(now_ms() - started, kStopTimeoutMs);
    } else {
      expect_key_stops("x");
    }
    if (HasFatalFailure()) return;
    expect_exit_zero();
    std::string out = program_output(session);
    if (c.output != Output::DevNull) expect_closed_report(out);
    long long nulls = count_of(out, "Null\n");
    if (c.typed_ahead) {
      EXPECT_EQ(nulls, 0) << "a key waiting at the start stops the very first read";
    } else if (c.trace) {
      EXPECT_LT(nulls, kLongChain / 10);
    }
    // The key is not echoed into the report (echo of a key typed ahead is the
    // terminal's, before our time).
    if (c.output == Output::Terminal && !c.typed_ahead) {
      EXPECT_EQ(session.terminal.find('x'), std::string::npos) << "the key was echoed";
    }
    expect_terminal_as_found();
    EXPECT_EQ(read_left_keys(session), "x") << "the key must stay waiting for the shell";
    end_session(session);
  }
}

struct SignalCase {
  const char* name;
  int signal;          // sent with kill, or 0
  const char* typed;   // typed on the terminal instead
  bool hup_ignored;    // started with SIGHUP ignored (nohup)
  int expected_death;  // 0: the signal is ignored and the run goes on
};

const SignalCase kSignalCases[] = {
    {"SIGINT by kill", SIGINT, nullptr, false, SIGINT},
    {"Ctrl-C typed", 0, "\x03", false, SIGINT},
    {"SIGTERM", SIGTERM, nullptr, false, SIGTERM},
    {"SIGHUP", SIGHUP, nullptr, false, SIGHUP},
    {"Ctrl-\\ typed", 0, "\x1c", false, SIGQUIT},
    {"SIGHUP ignored at the start", SIGHUP, nullptr, true, 0},
};

TEST_F(KeyboardStop, ASignalRestoresTheTerminalAndStillKills) {
  for (const SignalCase& c : kSignalCases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.dir = long_dir;
    options.ignore_hup = c.hup_ignored;
    ASSERT_TRUE(start(options));
    ASSERT_TRUE(pump_until(session, keyboard_modes_on, kModesTimeoutMs));
    if (c.hup_ignored) {
      EXPECT_NE(ignored_signals(session.program) & (1ULL << (SIGHUP - 1)), 0u)
          << "a signal ignored at the start must stay ignored";
    }
    if (c.signal != 0) kill(session.program, c.signal);
    if (c.typed != nullptr) type_keys(session, c.typed);
    if (c.expected_death != 0) {
      ASSERT_TRUE(wait_exit(session, kStopTimeoutMs));
      ASSERT_TRUE(WIFSIGNALED(session.status)) << "wait status " << session.status;
      EXPECT_EQ(WTERMSIG(session.status), c.expected_death);
    } else {
      pump(session, 200);
      ASSERT_FALSE(session.exited) << "an ignored signal ended the run";
      EXPECT_TRUE(keyboard_modes_on(session));
      expect_key_stops("x");
      if (HasFatalFailure()) return;
      expect_exit_zero();
      expect_closed_report(program_output(session));
    }
    expect_terminal_as_found();
    end_session(session);
  }
}

struct SuspendCase {
  const char* name;
  bool typed;  // Ctrl-Z typed, rather than SIGTSTP by kill
};

const SuspendCase kSuspendCases[] = {
    {"SIGTSTP by kill", false},
    {"Ctrl-Z typed", true},
};

TEST_F(KeyboardStop, SuspendRestoresAndResumeReapplies) {
  for (const SuspendCase& c : kSuspendCases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.dir = long_dir;
    ASSERT_TRUE(start(options));
    ASSERT_TRUE(pump_until(session, keyboard_modes_on, kModesTimeoutMs));
    if (c.typed) {
      type_keys(session, "\x1a");
    } else {
      kill(session.program, SIGTSTP);
    }
    ASSERT_TRUE(pump_until(session, program_stopped, kStopTimeoutMs));
    pump(session, 50);
    // While it is stopped the terminal belongs to the shell again.
    expect_terminal_as_found();
    kill(session.program, SIGCONT);
    expect_key_stops("x");
    if (HasFatalFailure()) return;
    expect_exit_zero();
    EXPECT_EQ(session.stops, 1);
    expect_closed_report(program_output(session));
    expect_terminal_as_found();
    EXPECT_EQ(read_left_keys(session), "x");
    end_session(session);
  }
}

// Ctrl-Z, bg, fg: while it runs in the background it leaves the terminal
// alone (no SIGTTOU); bash's fg then sends no SIGCONT, and the program must
// still notice that the terminal is its own again.
TEST_F(KeyboardStop, SuspendBackgroundForeground) {
  SessionOptions options;
  options.dir = long_dir;
  ASSERT_TRUE(start(options));
  ASSERT_TRUE(pump_until(session, keyboard_modes_on, kModesTimeoutMs));
  type_keys(session, "\x1a");
  ASSERT_TRUE(pump_until(session, program_stopped, kStopTimeoutMs));
  to_background(session);
  kill(session.program, SIGCONT);
  pump(session, 300);
  ASSERT_FALSE(session.exited);
  EXPECT_EQ(session.stops, 1) << "stopped again in the background (SIGTTOU)";
  expect_terminal_as_found();
  to_foreground(session);
  expect_key_stops("x");
  if (HasFatalFailure()) return;
  expect_exit_zero();
  expect_closed_report(program_output(session));
  expect_terminal_as_found();
  EXPECT_EQ(read_left_keys(session), "x");
}

TEST_F(KeyboardStop, StartedInTheBackgroundThenBroughtToTheForeground) {
  SessionOptions options;
  options.dir = long_dir;
  options.background = true;
  ASSERT_TRUE(start(options));
  pump(session, 300);
  ASSERT_FALSE(session.exited);
  EXPECT_EQ(session.stops, 0) << "stopped in the background (SIGTTOU)";
  expect_terminal_as_found();
  to_foreground(session);
  expect_key_stops("x");
  if (HasFatalFailure()) return;
  expect_exit_zero();
  EXPECT_EQ(session.stops, 0);
  expect_closed_report(program_output(session));
  expect_terminal_as_found();
}

struct NoStopCase {
  const char* name;
  Output output;
  bool background;
  bool controlling_terminal;
};

// Where there is no keyboard of ours, keys typed before and during the run
// change nothing: the whole chain is read and the terminal is never touched.
const NoStopCase kNoStopCases[] = {
    {"output to a pipe", Output::Pipe, false, true},
    {"output to a socket", Output::Socket, false, true},
    {"background process group", Output::Terminal, true, true},
    // stdin stays the terminal, in noncanonical mode with a key waiting: a
    // keyboard test on stdin would fire at once.
    {"no controlling terminal", Output::File, false, false},
};

TEST_F(KeyboardStop, NoKeyboardMeansNoStopAndAnUntouchedTerminal) {
  for (const NoStopCase& c : kNoStopCases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.dir = short_dir;
    options.args.emplace_back("/T");
    options.output = c.output;
    options.background = c.background;
    options.controlling_terminal = c.controlling_terminal;
    options.noncanonical_before = !c.controlling_terminal;
    options.typed_ahead = "x";
    ASSERT_TRUE(start(options));
    bool touched = false;
    long deadline = now_ms() + kRunTimeoutMs;
    bool typed_during = false;
    while (!session.exited && now_ms() < deadline) {
      pump(session, 5);
      if (!same_modes(modes_now(session), session.before)) touched = true;
      if (!typed_during) {
        type_keys(session, "y");
        typed_during = true;
      }
    }
    ASSERT_TRUE(wait_exit(session, 0)) << "the run did not end";
    expect_exit_zero();
    EXPECT_EQ(session.stops, 0) << "stopped (SIGTTOU?)";
    EXPECT_FALSE(touched) << "the terminal's modes changed during the run";
    std::string out = program_output(session);
    // Where the terminal echoes, the keys typed during the run land among
    // the program's lines on the same terminal; neither letter is in "Null".
    std::erase(out, 'x');
    std::erase(out, 'y');
    expect_closed_report(out);
    EXPECT_EQ(count_of(out, "Null\n"), kShortChain) << "the reading stopped early";
    expect_terminal_as_found();
    end_session(session);
  }
}

}  // namespace
