// libFuzzer target: one whole run of the program per input, from the command
// line to the last count line, over a world3.bgl and a keyboard the input
// describes (layout in fuzz_input.h).
//
// Each run starts from a fresh Listing, which is the program's initial state.
// The program reads world3.bgl from the current directory, so every run steps
// into a private directory and back out: libFuzzer keeps using the paths it
// was given (corpus, dictionary), which a process-wide move would break.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_input.h"
#include "format_table.h"
#include "run_listing.h"
#include "scenery_file_open.h"
#include "standard_output.h"
#include "station_export.h"

namespace {

char work_dir[PATH_MAX];  // private directory the runs take place in
int home_fd = -1;         // the directory libFuzzer works in
ZendrilRun run;           // static like the program's own; reset for every run
Listing listing;          // the export's, likewise
TextOutput report;        // zendril's way to standard output, the pipe

const char* const FILE_NAMES[] = {"world3.bgl", "WORLD3.BGL", "World3.Bgl"};

uint8_t image[FUZZ_MAX_FILE];
char command_text[FUZZ_MAX_COMMAND_LINE + 1];

// The scripted keyboard: a key arrives at question key_at and stays.
uint32_t key_at = 0;
uint32_t key_questions = 0;
bool scripted_key_waiting() { return key_at != 0 && ++key_questions >= key_at; }

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "zendril_fuzz: %s\n", what);
  std::abort();
}

int lowest_free_fd() {
  int fd = dup(0);
  if (fd >= 0) close(fd);
  return fd;
}

uint32_t read_le(const uint8_t* data, size_t size, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i)
    if (at + static_cast<size_t>(i) < size)
      value |= uint32_t{data[at + static_cast<size_t>(i)]} << (8 * i);
  return value;
}

void remove_files() {
  for (const char* name : FILE_NAMES)
    if (unlink(name) != 0) (void)rmdir(name);
}

void write_file(const char* name, size_t length) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create the scenery file");
  size_t done = 0;
  while (done < length) {
    ssize_t wrote = write(fd, image + done, length - done);
    if (wrote <= 0) fail("cannot write the scenery file");
    done += static_cast<size_t>(wrote);
  }
  close(fd);
}

// Lays the pieces from data[at] on into image; returns the file length.
size_t build_image(const uint8_t* data, size_t size, size_t at, uint8_t fill) {
  size_t length = 0;
  uint32_t previous_end = 0;
  std::memset(image, fill, sizeof image);
  while (at < size) {
    auto anchor = static_cast<Anchor>(data[at] % ANCHOR_COUNT);
    size_t start = anchor_offset(anchor, previous_end) + read_le(data, size, at + 1, 3);
    if (start > FUZZ_MAX_FILE) start %= FUZZ_MAX_FILE + 1;
    size_t count = read_le(data, size, at + 4, 2);
    at += FUZZ_PIECE_HEAD_SIZE;
    if (at >= size) count = 0;
    if (count > size - at) count = size - at;
    size_t placed = count < FUZZ_MAX_FILE - start ? count : FUZZ_MAX_FILE - start;
    std::memcpy(image + start, data + at, placed);
    at += count;
    previous_end = static_cast<uint32_t>(start + placed);
    if (previous_end > length) length = previous_end;
  }
  return length;
}

// Splits the command line at tabs into argv, after the program name.
int build_args(const uint8_t* data, size_t size, const char** argv) {
  size_t n = 0;
  while (n < size && n < FUZZ_MAX_COMMAND_LINE && data[n] != '\n') ++n;
  std::memcpy(command_text, data, n);
  command_text[n] = '\0';
  int argc = 0;
  argv[argc++] = "zendril";
  char* arg = command_text;
  for (;;) {
    char* tab = std::strchr(arg, '\t');
    if (tab != nullptr) *tab = '\0';
    if (argc < FUZZ_MAX_ARGS) argv[argc++] = arg;
    if (tab == nullptr) break;
    arg = tab + 1;
  }
  argv[argc] = nullptr;
  return argc;
}

// Every format's writer at once, each told of the same stations from one
// reading: decoding a station is the costly part of the export, and a file
// whose 195 channels share one long chain hands over hundreds of thousands
// of them. A writer meets nothing new after its first few thousand, so each
// is told of the first FUZZ_MAX_WRITTEN_STATIONS only; the reading and the
// decoding still see every station.
constexpr size_t FUZZ_MAX_WRITTEN_STATIONS = 2000;

class EveryFormatWriter : public StationWriter {
 public:
  // A writer keeps the options it was made with. Every row of the table,
  // so that a new format is fuzzed as soon as it is listed.
  explicit EveryFormatWriter(const WriterOptions& options) : options_(options) {
    for (int f = 0; f < EXPORT_FORMAT_COUNT; ++f) {
      writers_.push_back(EXPORT_FORMATS[f].make(stdout, options_));
      if (!writers_.back()) fail("no writer for a format");
    }
  }
  void begin() override {
    for (auto& writer : writers_) writer->begin();
  }
  void station(const Station& station) override {
    if (written_ == FUZZ_MAX_WRITTEN_STATIONS) return;
    ++written_;
    for (auto& writer : writers_) writer->station(station);
  }
  bool end(std::string& error) override {
    bool whole = true;
    for (auto& writer : writers_) whole = writer->end(error) && whole;
    return whole;
  }

 private:
  const WriterOptions options_;
  std::vector<std::unique_ptr<StationWriter>> writers_;
  size_t written_ = 0;
};

// The same file through each of zendril-export's formats; every other run
// with a box across the 180th meridian and one kind only.
void export_every_format(FileMode mode, uint32_t variant) {
  WriterOptions options;
  if (variant & 1) {
    options.has_box = true;
    options.box = {-10, 50, 170, -170};
    options.only = (variant & 2) ? KindFilter::NDB : KindFilter::VOR;
  }
  std::FILE* stream = open_scenery_file(INPUT_NAME);
  if ((stream == nullptr) != (mode == FILE_NONE)) fail("the export found another file");
  if (stream == nullptr) return;
  EveryFormatWriter writer(options);
  listing = Listing{};
  ExportCounts counts = export_stations(listing, stream, writer, options, stdout);
  if (counts.read_error != 0) fail("a read error in the export");
  std::string error;
  writer.end(error);
  std::fflush(stdout);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The report goes into a pipe that a thread of ours empties. Output into a
  // pipe keeps the program's keyboard stop off by its own rule (a pager may
  // share the terminal), so neither a terminal nor a session of our own is
  // needed, and Ctrl-C still reaches every fuzzing process. libFuzzer talks
  // on standard error.
  int out_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || dup2(out_pipe[1], STDOUT_FILENO) < 0)
    fail("cannot send stdout into a pipe");
  close(out_pipe[1]);
  std::thread([fd = out_pipe[0]] {
    static char sink[1 << 16];
    while (read(fd, sink, sizeof sink) != 0) {
    }
  }).detach();

  std::snprintf(work_dir, sizeof work_dir, "%s/zendril-fuzz-XXXXXX",
                std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp");
  if (mkdtemp(work_dir) == nullptr) fail("cannot create a work directory");
  home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home_fd < 0) fail("cannot open the current directory");
  std::atexit([] {
    if (chdir(work_dir) == 0) remove_files();
    (void)rmdir(work_dir);
  });

  // A crash is reported while the run is inside the work directory: keep
  // the reproducer where libFuzzer was started unless told otherwise.
  static std::vector<char*> args(*argv, *argv + *argc);
  static std::string prefix;
  bool has_prefix = false;
  for (char* arg : args)
    if (std::strncmp(arg, "-artifact_prefix=", 17) == 0 ||
        std::strncmp(arg, "-exact_artifact_path=", 21) == 0)
      has_prefix = true;
  char cwd[PATH_MAX];
  if (!has_prefix && getcwd(cwd, sizeof cwd) != nullptr) {
    prefix = std::string("-artifact_prefix=") + cwd + "/";
    args.push_back(prefix.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* argv[FUZZ_MAX_ARGS + 1];
  int argc = build_args(data, size, argv);
  size_t at = 0;
  while (at < size && data[at] != '\n') ++at;
  at = at < size ? at + 1 : size;
  uint32_t mode_byte = read_le(data, size, at, 1);
  auto mode = static_cast<FileMode>(mode_byte & 3);
  bool ask_every_test = (mode_byte & 4) != 0;
  bool lines_count = (mode_byte & 8) != 0;
  auto fill = static_cast<uint8_t>(read_le(data, size, at + 1, 1) ^ 0xFFu);
  key_at = read_le(data, size, at + 2, 2);
  key_questions = 0;
  size_t length = build_image(data, size, at + FUZZ_CONTROL_SIZE, fill);

  // A run that leaves a descriptor open moves the lowest free one.
  int first_free_fd = lowest_free_fd();
  if (chdir(work_dir) != 0) fail("cannot enter the work directory");
  remove_files();
  switch (mode) {
    case FILE_PLAIN: write_file(FILE_NAMES[0], length); break;
    case FILE_UPPER_CASE: write_file(FILE_NAMES[1], length); break;
    case FILE_NONE: break;
    case FILE_BEHIND_DIR:
      if (mkdir(FILE_NAMES[0], 0755) != 0) fail("cannot create the decoy directory");
      write_file(FILE_NAMES[2], length);
      break;
  }

  run = ZendrilRun{};
  use_standard_output(report, false);
  run.listing.source.key_waiting = scripted_key_waiting;
  if (ask_every_test) run.listing.source.key_test_interval = 1;
  if (lines_count) run.listing.source.tests_per_line = KEY_TESTS_PER_TERMINAL_LINE;
  if (apply_command_line(argc, argv, run.settings)) {
    int status = run_listing(run, report);
    int expected = mode == FILE_NONE ? EXIT_CANNOT_OPEN : EXIT_LISTED;
    if (status != expected) fail("wrong exit status for the file given");
  } else {
    print_help(report);
  }
  flush_text(report);
  export_every_format(mode, key_at);

  if (fchdir(home_fd) != 0) fail("cannot return to the start directory");
  if (lowest_free_fd() != first_free_fd) fail("a run left a descriptor open");
  return 0;
}
