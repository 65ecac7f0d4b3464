// Runs zendril as a job on a pseudo-terminal of the test's own, the way a
// shell would: a session leader owns the terminal, the program gets a process
// group of its own, in the foreground or the background. Several runs may
// share that group, as the jobs of make -j or xargs -P do. The leader never
// repairs the terminal, so the test sees exactly what the program leaves.
//
// CI has no terminal at all; every test here makes its own.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

enum class Output { Terminal, File, DevNull, Pipe, Socket };

struct SessionOptions {
  std::string dir;                   // holds world3.bgl; the program runs there
  std::vector<std::string> args;     // the switches
  Output output = Output::Terminal;  // where standard output goes
  std::string stdin_file;            // non-empty: stdin from this file, not the terminal
  bool controlling_terminal = true;  // false: a session with no terminal (stdin stays the pty)
  bool background = false;           // start in a background process group
  bool ignore_hup = false;           // start with SIGHUP ignored, as under nohup
  bool script_background = false;    // SIGINT and SIGQUIT ignored, as a script's `&`
  int runs = 1;                      // programs started together in the one group
  // Runs started into the same group by start_later_runs, in later_dir
  // (default: dir) with later_args.
  int later_runs = 0;
  std::string later_dir;
  std::vector<std::string> later_args;
  std::string typed_ahead;           // typed on the terminal before the start
  bool noncanonical_before = false;  // the terminal starts with ICANON off (stdin-test trap)
};

// One program of the session. Its standard output, when that is a file, is
// its own.
struct ProgramRun {
  pid_t pid = -1;
  bool exited = false;
  int status = 0;  // wait status once exited
  int stops = 0;
};

struct Session {
  int master = -1;    // the terminal's far side: keys in, terminal output out
  int slave = -1;     // the test's own handle on the terminal (to read the key left)
  int control = -1;   // commands to the session leader
  int events = -1;    // the leader's reports on the program
  int out_read = -1;  // the program's stdout when it is a pipe or socket
  pid_t leader = -1;
  pid_t program = -1;  // the first run
  Output output = Output::Terminal;
  std::string out_path;                // the first run's stdout when it is a file
  std::vector<std::string> out_paths;  // every run's, later runs too
  std::string terminal;                // everything read from the master
  std::string piped;                   // everything read from the pipe or socket
  bool exited = false;                 // every run started so far has ended
  int status = 0;                      // the first run's wait status once it has exited
  int stops = 0;                       // times the first run was seen stopped
  int continues = 0;                   // times it was seen continued
  termios before{};                    // the terminal's modes just before the start
  std::vector<ProgramRun> runs;        // every run started, the first one first
};

// Starts the program; an empty result means it runs.
std::string start_session(Session& session, const SessionOptions& options);

// Starts the session's later runs, all at once, into the group of the first.
void start_later_runs(Session& session);

// Reads output and the leader's reports for `ms` milliseconds, or until the
// program has ended and nothing more is waiting.
void pump(Session& session, int ms);

// Pumps until `done(session)` or `timeout_ms` passes; true when done.
bool pump_until(Session& session, bool (*done)(const Session&), int timeout_ms);

// Waits for the end of every run; kills them (and fails) after timeout_ms.
bool wait_exit(Session& session, int timeout_ms);

// Waits for the end of one run; false after timeout_ms.
bool wait_run_exit(Session& session, size_t run, int timeout_ms);

// Types bytes on the terminal.
void type_keys(Session& session, const std::string& keys);

// Waits until at least `count` bytes wait in the terminal's input queue, as
// the program's FIONREAD sees them; false after timeout_ms. Typed keys reach
// that queue through a kernel worker, which a loaded machine may hold back
// for milliseconds: a test that counts what the program does after a key
// counts from here. Only with canonical mode off (there a part line counts
// for nothing); reads no output meanwhile.
bool wait_keys_queued(const Session& session, int count, int timeout_ms);

// Makes the program's process group the terminal's foreground (as fg does,
// with no SIGCONT), or gives the terminal back to the leader (as after bg).
void to_foreground(Session& session);
void to_background(Session& session);

// The terminal's modes as they are now.
termios modes_now(const Session& session);
// Sets them, as stty or a shell putting its own modes back would.
void set_modes(Session& session, const termios& modes);
bool same_modes(const termios& a, const termios& b);
std::string describe_modes(const termios& t);

// Predicates for pump_until.
bool keyboard_modes_on(const Session& session);  // ICANON and ECHO cleared
bool program_stopped(const Session& session);
bool program_ended(const Session& session);

// What is waiting to be read on the terminal after the program (the key left
// for the shell); reads it.
std::string read_left_keys(Session& session);

// The program's standard output: the terminal's text without the carriage
// returns the terminal adds, or the pipe's or the file's bytes.
std::string program_output(const Session& session);
// A run's own output file.
std::string run_output(const Session& session, size_t run);

// Kills what is left, reaps and closes everything.
void end_session(Session& session);

// Milliseconds of the monotonic clock.
long now_ms();
