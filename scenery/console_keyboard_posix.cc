// The console keyboard on POSIX terminals.
//
// The keyboard is the controlling terminal (/dev/tty), never standard input:
// a redirected stdin would look like a key that is always waiting. A single
// key is only visible without Enter once canonical mode is off, so while the
// run is in the foreground we clear ICANON and ECHO (nothing else: Ctrl-C,
// Ctrl-Z, flow control and output processing keep working) and ask FIONREAD,
// which neither waits nor takes the key. The terminal gets back exactly the
// modes we found: at the end of the run, before dying of a signal, and
// before stopping on Ctrl-Z. We never touch it from the background, nor
// while another run has the keyboard of the same terminal.
#include "console_keyboard.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

// Signals that end the process by default. Each gets the terminal back
// before the process dies of it, so the shell still sees the real cause.
constexpr int FATAL_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
};
constexpr int FATAL_COUNT = sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0];

struct Keyboard {
  int fd = -1;             // /dev/tty; -1: no keyboard for this run
  off_t lock_at = 0;       // the byte of /dev/tty locked for this terminal
  termios saved{};         // the modes found when ours went on
  bool key_seen = false;   // a key stays waiting once seen
  bool given_up = false;   // another run has the keyboard: ours is off
  bool exit_hook = false;  // atexit registered (once per process)
  bool installed[FATAL_COUNT] = {};
  struct sigaction old_fatal[FATAL_COUNT] = {};
  bool tstp_installed = false;
  struct sigaction old_tstp {};
  bool cont_installed = false;
  struct sigaction old_cont {};
};

Keyboard keyboard;

// Shared with the handlers; everything else they read is set before they
// are installed and not changed while they are.
volatile sig_atomic_t modes_applied = 0;  // our modes are in force
volatile sig_atomic_t have_saved = 0;     // `saved` holds the modes to put back
volatile sig_atomic_t holds_lock = 0;     // this run has the terminal's keyboard
volatile sig_atomic_t resumed = 0;        // continued: check the foreground

// The signals whose handlers touch the terminal, blocked while the main
// code changes it so that a handler never sees half a change.
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : FATAL_SIGNALS) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

bool in_foreground() { return tcgetpgrp(keyboard.fd) == getpgrp(); }

// Several runs on one terminal (make -j, xargs -P, `a & b & wait`) must not
// save modes that another run has changed: the last to end would put those
// back. The run holding a write lock on one byte of /dev/tty has the
// keyboard; a run that finds it held does without. /dev/tty is one file
// for every terminal, so the byte is the terminal's session id: all runs on
// a terminal share its session, other terminals have other sessions. The
// kernel drops the lock when the process ends, also on SIGKILL.
// Async-signal-safe.
int set_keyboard_lock(int type) {
  struct flock lock {};
  lock.l_type = static_cast<short>(type);
  lock.l_whence = SEEK_SET;
  lock.l_start = keyboard.lock_at;
  lock.l_len = 1;
  return fcntl(keyboard.fd, F_SETLK, &lock);
}

// False when another run holds the keyboard. A lock the system cannot give
// at all (an odd file system under /dev) leaves the keyboard ours, as if we
// were alone on the terminal.
bool take_keyboard_lock() {
  if (set_keyboard_lock(F_WRLCK) == 0 || (errno != EAGAIN && errno != EACCES)) {
    holds_lock = 1;
    return true;
  }
  return false;
}

void release_keyboard_lock() {
  if (!holds_lock) return;
  set_keyboard_lock(F_UNLCK);
  holds_lock = 0;
}

// Async-signal-safe. TCSANOW, never TCSAFLUSH: flushing would throw away the
// very key that is meant to stay waiting for the shell. The foreground check
// covers a SIGSTOP (which cannot be caught) followed by bg: the terminal is
// the shell's again, and tcsetattr from the background would stop the job;
// we then keep the lock and the saved modes for the return to the
// foreground. True when the found modes are back and the keyboard is free.
bool restore_modes() {
  if (!modes_applied) return false;
  modes_applied = 0;
  if (!in_foreground() || tcsetattr(keyboard.fd, TCSANOW, &keyboard.saved) != 0) return false;
  release_keyboard_lock();
  return true;
}

// Only from the foreground: from the background tcsetattr stops the whole
// job with SIGTTOU, and tcgetattr there sees the shell's modes, not ours to
// keep. The modes are read after the lock is ours, so never while another
// run has changed them. Called with the handled signals blocked.
void apply_modes() {
  if (!in_foreground()) return;
  bool locked_now = false;
  if (!holds_lock) {
    if (!take_keyboard_lock()) {
      keyboard.given_up = true;
      return;
    }
    locked_now = true;
  }
  if (!have_saved) {
    if (tcgetattr(keyboard.fd, &keyboard.saved) != 0) {
      release_keyboard_lock();
      return;
    }
    have_saved = 1;
  }
  termios ours = keyboard.saved;
  ours.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  ours.c_cc[VMIN] = 1;
  ours.c_cc[VTIME] = 0;
  if (tcsetattr(keyboard.fd, TCSANOW, &ours) == 0) {
    modes_applied = 1;
  } else if (locked_now) {
    have_saved = 0;
    release_keyboard_lock();
  }
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_fatal_signal(int sig) {
  restore_modes();
  // Die of the signal as if we had never caught it (or hand it on to
  // whoever had it before us).
  for (int i = 0; i < FATAL_COUNT; ++i) {
    if (FATAL_SIGNALS[i] == sig) sigaction(sig, &keyboard.old_fatal[i], nullptr);
  }
  unblock(sig);
  raise(sig);
}

void on_stop_signal(int sig) {
  int saved_errno = errno;
  // The user may change the modes while we are stopped (stty -ixon, then
  // fg): what we put back here is read anew on resume, and kept at the end.
  if (restore_modes()) have_saved = 0;
  // Stop the default way; we run on from here when continued.
  sigaction(sig, &keyboard.old_tstp, nullptr);
  unblock(sig);
  raise(sig);
  struct sigaction ours {};
  ours.sa_handler = on_stop_signal;
  ours.sa_mask = handled_signals();
  ours.sa_flags = SA_RESTART;
  sigaction(sig, &ours, nullptr);
  resumed = 1;
  errno = saved_errno;
}

// Only a flag: the next keyboard question puts our modes back if the run is
// in the foreground. bash's fg sends no SIGCONT to a job that is running, so
// that question also watches the foreground while our modes are off.
void on_continue(int) { resumed = 1; }

// Installs `handler` for `sig` unless the signal was ignored when we started
// (nohup, background jobs of scripts): that choice is not ours to undo.
bool install(int sig, void (*handler)(int), struct sigaction* old) {
  if (sigaction(sig, nullptr, old) != 0) return false;
  if (old->sa_handler == SIG_IGN) return false;
  struct sigaction ours {};
  ours.sa_handler = handler;
  ours.sa_mask = handled_signals();
  ours.sa_flags = SA_RESTART;
  return sigaction(sig, &ours, nullptr) == 0;
}

void uninstall_handlers() {
  for (int i = 0; i < FATAL_COUNT; ++i) {
    if (keyboard.installed[i]) sigaction(FATAL_SIGNALS[i], &keyboard.old_fatal[i], nullptr);
    keyboard.installed[i] = false;
  }
  if (keyboard.tstp_installed) sigaction(SIGTSTP, &keyboard.old_tstp, nullptr);
  keyboard.tstp_installed = false;
  if (keyboard.cont_installed) sigaction(SIGCONT, &keyboard.old_cont, nullptr);
  keyboard.cont_installed = false;
}

void stop_at_exit() { console_keyboard_stop(); }

// Another run has the keyboard: this one runs on without a keyboard stop and
// never touches the terminal, also after the other has ended (a key left
// waiting by the other would stop each run in turn). Signals blocked.
void give_up_keyboard() {
  uninstall_handlers();
  close(keyboard.fd);
  keyboard.fd = -1;
}

// POSIX shells start the `&` commands of a script with SIGINT and SIGQUIT
// ignored and, without job control, leave them in the foreground process
// group: the terminal still belongs to the script (its own `read`, say), as
// with any background job.
bool started_by_script_in_background() {
  struct sigaction current {};
  return sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void console_keyboard_start(bool output_allows_stop) {
  if (keyboard.fd >= 0) return;
  keyboard.key_seen = false;
  keyboard.given_up = false;
  have_saved = 0;
  holds_lock = 0;
  modes_applied = 0;
  resumed = 0;
  if (!output_allows_stop || started_by_script_in_background()) return;
  // No controlling terminal (CI, cron, setsid): ENXIO, and no keyboard.
  // Read and write: the keyboard lock is a write lock.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  pid_t session = tcgetsid(fd);
  if (session <= 0) {
    close(fd);
    return;
  }
  keyboard.fd = fd;
  keyboard.lock_at = session;
  if (!keyboard.exit_hook) keyboard.exit_hook = atexit(stop_at_exit) == 0;

  sigset_t block = handled_signals();
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &block, &old_mask);
  for (int i = 0; i < FATAL_COUNT; ++i) {
    keyboard.installed[i] = install(FATAL_SIGNALS[i], on_fatal_signal, &keyboard.old_fatal[i]);
  }
  keyboard.tstp_installed = install(SIGTSTP, on_stop_signal, &keyboard.old_tstp);
  keyboard.cont_installed = install(SIGCONT, on_continue, &keyboard.old_cont);
  apply_modes();
  if (keyboard.given_up) give_up_keyboard();
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

bool console_key_waiting() {
  if (keyboard.key_seen) return true;
  if (keyboard.fd < 0) return false;
  if (resumed || !modes_applied) {
    // In the background the keys belong to the shell; ask again later.
    if (!in_foreground()) {
      resumed = 0;
      modes_applied = 0;
      return false;
    }
    sigset_t block = handled_signals();
    sigset_t old_mask;
    sigprocmask(SIG_BLOCK, &block, &old_mask);
    // After a stop, re-applying while ours may still be in force (SIGSTOP
    // cannot be caught) is harmless, and covers a shell that put its own
    // modes back meanwhile.
    resumed = 0;
    apply_modes();
    if (keyboard.given_up) give_up_keyboard();
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (!modes_applied) return false;  // background: the keys are the shell's
  }
  int waiting = 0;
  if (ioctl(keyboard.fd, FIONREAD, &waiting) != 0) return false;
  keyboard.key_seen = waiting > 0;
  return keyboard.key_seen;
}

void console_keyboard_stop() {
  if (keyboard.fd < 0) return;
  sigset_t block = handled_signals();
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &block, &old_mask);
  restore_modes();
  release_keyboard_lock();
  uninstall_handlers();
  close(keyboard.fd);
  keyboard.fd = -1;
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}
