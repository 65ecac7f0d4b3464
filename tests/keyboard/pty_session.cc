#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef ZENDRIL_BINARY
#error "ZENDRIL_BINARY must name the zendril binary"
#endif

namespace {

// The leader's reports: the program's pid, then what waitpid saw.
enum Event : int {
  EV_PID = 'P',
  EV_STOPPED = 'S',
  EV_CONTINUED = 'C',
  EV_ENDED = 'X',
  EV_ACK = 'A'
};
struct Report {
  int kind;
  int value;
};

long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void report(int fd, int kind, int value) {
  Report r{kind, value};
  write_all(fd, &r, sizeof r);
}

// The session leader: a shell that does job control and nothing else. It
// never calls tcsetattr, so whatever modes the program leaves stay.
[[noreturn]] void lead_session(const SessionOptions& options, int slave, int control, int events,
                               int out_fd) {
  setsid();
  if (options.controlling_terminal && ioctl(slave, TIOCSCTTY, 0) != 0) _exit(120);
  // As a shell: the leader must be able to take the terminal back from the
  // background, and the terminal's job-control keys are not for it.
  for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT, SIGHUP}) signal(sig, SIG_IGN);

  int sync[2];
  if (pipe(sync) != 0) _exit(121);
  pid_t pid = fork();
  if (pid < 0) _exit(122);
  if (pid == 0) {
    close(sync[1]);
    char go = 0;
    while (read(sync[0], &go, 1) < 0 && errno == EINTR) {
    }
    close(sync[0]);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    if (options.ignore_hup) signal(SIGHUP, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // ^\ must not leave core files about
    if (chdir(options.dir.c_str()) != 0) _exit(123);
    int in = slave;
    if (!options.stdin_file.empty()) in = open(options.stdin_file.c_str(), O_RDONLY);
    if (in < 0) _exit(124);
    dup2(in, 0);
    dup2(out_fd >= 0 ? out_fd : slave, 1);
    dup2(slave, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZENDRIL_BINARY));
    for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZENDRIL_BINARY, argv.data());
    _exit(127);
  }
  close(sync[0]);
  setpgid(pid, pid);
  if (options.controlling_terminal && !options.background) tcsetpgrp(slave, pid);
  write_all(sync[1], "g", 1);
  close(sync[1]);
  if (out_fd >= 0) close(out_fd);
  report(events, EV_PID, pid);

  for (;;) {
    pollfd p{control, POLLIN, 0};
    if (poll(&p, 1, 1) > 0) {
      char command = 0;
      ssize_t n = read(control, &command, 1);
      if (n == 0) {  // the test is gone: take the program with us
        kill(pid, SIGKILL);
        _exit(0);
      }
      if (n == 1) {
        if (command == 'F') tcsetpgrp(slave, pid);
        if (command == 'B') tcsetpgrp(slave, getpgrp());
        report(events, EV_ACK, command);
      }
    }
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG | WUNTRACED | WCONTINUED);
    if (got == pid) {
      if (WIFSTOPPED(status))
        report(events, EV_STOPPED, WSTOPSIG(status));
      else if (WIFCONTINUED(status))
        report(events, EV_CONTINUED, 0);
      else {
        report(events, EV_ENDED, status);
        _exit(0);
      }
    }
  }
}

// Reads what is waiting; false at the end of the stream.
bool read_into(int fd, std::string& into) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      continue;
    }
    return n != 0;
  }
}

void read_output(Session& s) {
  if (s.out_read >= 0 && !read_into(s.out_read, s.piped)) {
    close(s.out_read);
    s.out_read = -1;
  }
}

void take_report(Session& s, const Report& r) {
  switch (r.kind) {
    case EV_PID:
      s.program = r.value;
      break;
    case EV_STOPPED:
      ++s.stops;
      break;
    case EV_CONTINUED:
      ++s.continues;
      break;
    case EV_ENDED:
      s.exited = true;
      s.status = r.value;
      break;
    default:
      break;
  }
}

bool read_report(Session& s, int timeout_ms) {
  pollfd p{s.events, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  Report r{};
  if (read(s.events, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) return false;
  take_report(s, r);
  return true;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Sends a command and waits for its acknowledgement, so that the test's next
// step happens after the leader's.
void command(Session& s, char c) {
  write_all(s.control, &c, 1);
  long deadline = now_ms() + 2000;
  for (;;) {
    pollfd p[3] = {{s.events, POLLIN, 0}, {s.master, POLLIN, 0}, {s.out_read, POLLIN, 0}};
    if (poll(p, 3, 5) > 0) {
      if (p[1].revents & POLLIN) read_into(s.master, s.terminal);
      if (s.out_read >= 0 && (p[2].revents & (POLLIN | POLLHUP))) read_output(s);
      if (p[0].revents & POLLIN) {
        Report r{};
        if (read(s.events, &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
          if (r.kind == EV_ACK) return;
          take_report(s, r);
        }
      }
    }
    if (now_ms() > deadline) return;
  }
}

}  // namespace

std::string start_session(Session& s, const SessionOptions& options) {
  s = Session{};
  s.output = options.output;
  if (openpty(&s.master, &s.slave, nullptr, nullptr, nullptr) != 0)
    return std::string("openpty: ") + std::strerror(errno);
  fcntl(s.master, F_SETFD, FD_CLOEXEC);
  fcntl(s.slave, F_SETFD, FD_CLOEXEC);
  if (options.noncanonical_before) {
    termios t{};
    tcgetattr(s.slave, &t);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(s.slave, TCSANOW, &t);
  }
  if (!options.typed_ahead.empty())
    write_all(s.master, options.typed_ahead.data(), options.typed_ahead.size());
  tcgetattr(s.master, &s.before);

  int out_fd = -1;
  int out_pair[2] = {-1, -1};
  switch (options.output) {
    case Output::Terminal:
      break;
    case Output::File:
      s.out_path = options.dir + "/report.txt";
      out_fd = open(s.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case Output::DevNull:
      out_fd = open("/dev/null", O_WRONLY);
      break;
    case Output::Pipe:
      if (pipe(out_pair) != 0) return "pipe failed";
      break;
    case Output::Socket:
      if (socketpair(AF_UNIX, SOCK_STREAM, 0, out_pair) != 0) return "socketpair failed";
      break;
  }
  if (out_pair[0] >= 0) {
    s.out_read = out_pair[0];
    out_fd = out_pair[1];
  }
  if (options.output != Output::Terminal && out_fd < 0) return "cannot open the output";

  int control[2];
  int events[2];
  if (pipe(control) != 0 || pipe(events) != 0) return "pipe failed";
  std::fflush(nullptr);
  s.leader = fork();
  if (s.leader < 0) return "fork failed";
  if (s.leader == 0) {
    close(s.master);
    close(control[1]);
    close(events[0]);
    if (s.out_read >= 0) close(s.out_read);
    lead_session(options, s.slave, control[0], events[1], out_fd);
  }
  close(control[0]);
  close(events[1]);
  if (out_fd >= 0) close(out_fd);
  s.control = control[1];
  s.events = events[0];
  set_nonblocking(s.master);
  if (s.out_read >= 0) set_nonblocking(s.out_read);
  if (!read_report(s, 5000) || s.program <= 0) {
    int status = 0;
    pid_t gone = waitpid(s.leader, &status, WNOHANG);
    s.program = -1;
    return "the session leader did not start the program" +
           (gone == s.leader ? " (leader wait status " + std::to_string(status) + ")"
                             : std::string());
  }
  return "";
}

void pump(Session& s, int ms) {
  long deadline = now_ms() + ms;
  for (;;) {
    long left = deadline - now_ms();
    pollfd p[3] = {{s.events, POLLIN, 0}, {s.master, POLLIN, 0}, {s.out_read, POLLIN, 0}};
    int timeout = s.exited || left <= 0 ? 0 : static_cast<int>(left < 5 ? left : 5);
    bool got = false;
    if (poll(p, 3, timeout) > 0) {
      if (p[1].revents & POLLIN) got = read_into(s.master, s.terminal) || got;
      if (p[2].revents & (POLLIN | POLLHUP)) {
        read_output(s);
        got = true;
      }
      if (p[0].revents & POLLIN) got = read_report(s, 0) || got;
      // The leader is gone once it has reported the end.
      if ((p[0].revents & POLLHUP) && !(p[0].revents & POLLIN)) {
        close(s.events);
        s.events = -1;
      }
    }
    // Once the program has ended, whatever it wrote is already waiting.
    if (s.exited && !got) return;
    if (!s.exited && left <= 0) return;
  }
}

bool pump_until(Session& s, bool (*done)(const Session&), int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  while (!done(s)) {
    if (now_ms() > deadline) return false;
    pump(s, 2);
    if (s.exited && !done(s)) return false;
  }
  return true;
}

bool wait_exit(Session& s, int timeout_ms) {
  if (pump_until(s, program_ended, timeout_ms)) {
    pump(s, 0);
    return true;
  }
  if (s.program > 0) kill(s.program, SIGKILL);
  pump_until(s, program_ended, 2000);
  return false;
}

void type_keys(Session& s, const std::string& keys) {
  write_all(s.master, keys.data(), keys.size());
}

void to_foreground(Session& s) { command(s, 'F'); }
void to_background(Session& s) { command(s, 'B'); }

termios modes_now(const Session& s) {
  termios t{};
  tcgetattr(s.master, &t);
  return t;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string describe_modes(const termios& t) {
  char text[160];
  std::snprintf(text, sizeof text, "iflag=%#x oflag=%#x cflag=%#x lflag=%#x%s%s VMIN=%d VTIME=%d",
                t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag,
                (t.c_lflag & ICANON) ? " icanon" : " -icanon",
                (t.c_lflag & ECHO) ? " echo" : " -echo", t.c_cc[VMIN], t.c_cc[VTIME]);
  return text;
}

bool keyboard_modes_on(const Session& s) {
  termios t = modes_now(s);
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

bool program_stopped(const Session& s) { return s.stops > 0; }
bool program_ended(const Session& s) { return s.exited; }

std::string read_left_keys(Session& s) {
  int waiting = 0;
  if (ioctl(s.slave, FIONREAD, &waiting) != 0 || waiting <= 0) return "";
  std::string keys(static_cast<size_t>(waiting), '\0');
  ssize_t n = read(s.slave, keys.data(), keys.size());
  keys.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return keys;
}

std::string program_output(const Session& s) {
  switch (s.output) {
    case Output::Terminal: {
      std::string text;
      for (char c : s.terminal)
        if (c != '\r') text += c;
      return text;
    }
    case Output::Pipe:
    case Output::Socket:
      return s.piped;
    case Output::File: {
      std::string text;
      if (std::FILE* f = std::fopen(s.out_path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
      }
      return text;
    }
    case Output::DevNull:
      return "";
  }
  return "";
}

void end_session(Session& s) {
  if (s.program > 0 && !s.exited) {
    kill(s.program, SIGKILL);
    kill(s.program, SIGCONT);
    pump_until(s, program_ended, 2000);
  }
  for (int* fd : {&s.control, &s.events, &s.out_read, &s.master, &s.slave}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (s.leader > 0) {
    kill(s.leader, SIGKILL);
    waitpid(s.leader, nullptr, 0);
    s.leader = -1;
  }
}
