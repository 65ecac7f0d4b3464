#include "export_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "standard_output.h"

namespace {

// Signals that end the process by default: each takes the temporary file
// with it, then ends the process as it would have.
constexpr int FATAL_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
};

// The handlers read only this: a plain copy of the temporary file's name.
char temp_name[PATH_MAX + 1];
volatile sig_atomic_t temp_exists = 0;

void on_fatal_signal(int sig) {
  if (temp_exists) unlink(temp_name);
  signal(sig, SIG_DFL);
  raise(sig);
}

void remove_temp_on_fatal_signals() {
  for (int sig : FATAL_SIGNALS) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // ignored when we started: stays so
    struct sigaction ours {};
    ours.sa_handler = on_fatal_signal;
    sigfillset(&ours.sa_mask);
    sigaction(sig, &ours, nullptr);
  }
  // Past a file size limit a write fails with EFBIG and the run says so,
  // rather than dying of SIGXFSZ.
  signal(SIGXFSZ, SIG_IGN);
}

// The mode the file gets: that of the file it replaces, or what a new file
// gets under the umask.
mode_t new_file_mode(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool open_export_output(const std::string& requested, ExportOutput& output, std::string& error) {
  output.path = requested;
  if (requested.empty()) {
    output.stream = standard_output_stream();
    return true;
  }
  std::string path = requested;
  struct stat info;
  if (stat(requested.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = std::strerror(EISDIR);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      // A device or FIFO (-o /dev/null) is written as it is: there is no
      // file to put in its place, and a rename would replace the device.
      output.path.clear();
      output.stream = std::fopen(requested.c_str(), "wb");
      if (output.stream == nullptr) error = std::strerror(errno);
      return output.stream != nullptr;
    }
    // A symbolic link stays one: its file is the one replaced.
    char target[PATH_MAX];
    if (realpath(requested.c_str(), target) != nullptr) path = target;
  }
  output.path = path;
  // A hidden name beside the file: the rename then stays on one file system.
  size_t slash = path.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string pattern = path.substr(0, base) + "." + path.substr(base) + ".XXXXXX";
  if (pattern.size() > PATH_MAX) {
    error = std::strerror(ENAMETOOLONG);
    return false;
  }
  std::memcpy(temp_name, pattern.c_str(), pattern.size() + 1);
  mode_t mode = new_file_mode(path);
  remove_temp_on_fatal_signals();
  // The name is made, and the handlers told of it, with the signals held:
  // no signal can come between the file's creation and its removal's
  // being known.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  int fd = mkstemp(temp_name);
  int cause = errno;
  if (fd >= 0) temp_exists = 1;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd < 0) {
    error = std::strerror(cause);
    return false;
  }
  output.temp_path = temp_name;
  (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
  (void)fchmod(fd, mode);
  output.stream = fdopen(fd, "wb");
  if (output.stream == nullptr) {
    error = std::strerror(errno);
    close(fd);
    abandon_export_output(output);
    return false;
  }
  return true;
}

int sync_to_disk(std::FILE* stream) {
  // Some file systems cannot: that is no failure of the export.
  return fsync(fileno(stream)) != 0 && errno != EINVAL ? errno : 0;
}

std::string rename_over(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? std::string() : std::strerror(errno);
}

void remove_file(const std::string& path) { unlink(path.c_str()); }

void forget_temp(ExportOutput& output) {
  temp_exists = 0;
  output.temp_path.clear();
}
