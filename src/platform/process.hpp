#pragma once
// Child processes. Every child is started without a console window (Windows) or in a process
// group of its own (POSIX), so that cancelling its work ends the whole tree it started: on
// POSIX the group is sent SIGKILL, on Windows `taskkill /T /F /PID` runs. Children inherit no
// descriptors or handles but their three standard streams, and start with the default signal
// mask and dispositions.
//
// Program names are looked up in the directories of PATH only, never in the current folder
// or the working folder: a repository must not be able to plant a program that runs in place
// of the real one.
//
// Two ways to use it:
//   - run(): start, feed standard input, collect the output, wait. For short tools.
//   - Process::start(): the caller reads output()/errors() (typically on threads of its own)
//     and calls wait(). For long-running children: runs, terminals, language servers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"

namespace tv::platform {

// What a child's standard stream is connected to.
enum class Stdio {
  null,   // the null device
  pipe,   // a pipe to this process
  merge,  // standard error only: the same destination as standard output
};

struct ProcessSpec {
  // A bare name is looked up in PATH; a name with a directory part is used as it is.
  std::string program;
  // The arguments after the program name.
  std::vector<std::string> args;
  // Windows only: when set, the command line exactly as the child receives it (cmd.exe needs
  // its own quoting); otherwise the program and arguments in the C runtime's convention.
  std::string commandLine;
  // Working folder; empty keeps this process's own.
  std::string dir;
  // NAME=value entries added to this process's environment; a later entry for the same name wins.
  std::vector<std::string> env;
  Stdio in = Stdio::null;
  Stdio out = Stdio::pipe;
  Stdio err = Stdio::pipe;
  // POSIX only: the path of a pseudo terminal's secondary side. When set, the child leads a
  // new session with that terminal as its controlling terminal and as all three standard
  // streams (in, out and err are then ignored); killing the tree reaches the session's group.
  std::string terminal;
  // Every child is tied to this process and is killed when it dies, even by SIGKILL (on Linux
  // the group's leader gets SIGKILL; on Windows one job object holds every child). Set for the
  // user's own programs opened for them, a browser or the file manager, which must stay.
  bool outlivesUs = false;
};

// How a child ended.
struct ExitStatus {
  int code = -1;   // the exit code; -1 when the child was ended by a signal
  int signal = 0;  // POSIX: the signal that ended it, else 0

  bool success() const { return code == 0; }
  // "exit status 2", "signal: killed".
  std::string text() const;
};

// This process's end of a pipe to a child. Closing it (or destroying it) is what tells a child
// that its input has ended.
class Pipe {
 public:
  Pipe() = default;
  explicit Pipe(std::intptr_t native) : native_(native) {}
  Pipe(Pipe&& o) noexcept : native_(std::exchange(o.native_, -1)) {}
  Pipe& operator=(Pipe&& o) noexcept;
  ~Pipe() { close(); }

  bool isOpen() const { return native_ != -1; }
  std::intptr_t native() const { return native_; }
  // Blocks until some bytes arrive; 0 at the end of the stream.
  Result<std::size_t> read(std::span<char> buffer);
  // Writes everything; fails once the child has closed its end.
  Status write(std::string_view bytes);
  void close();

 private:
  std::intptr_t native_ = -1;  // a descriptor (POSIX) or a HANDLE (Windows)
};

class Process {
 public:
  // Starts the child. When `ctx` ends while the child runs, its whole tree is killed. A context
  // that has already ended starts nothing and returns its reason.
  static Result<Process> start(const ProcessSpec& launch, const Context& ctx = {});
  // Starts a program that is the user's from then on (an external terminal): no streams, never
  // tied to this process, never waited for or stopped by it. Only a failure to start is told.
  static Status startDetached(const ProcessSpec& launch);

  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  // A child still running is killed with its tree; the child is always reaped.
  ~Process();

  long pid() const;
  // The pipes of the streams started as Stdio::pipe; move them out to read on other threads.
  Pipe& input();
  Pipe& output();
  Pipe& errors();

  // Waits for the child to end. When it was killed because its context ended, anything left
  // of its tree is killed too before this returns. Safe to call again and from several threads.
  Result<ExitStatus> wait();
  // Kills the whole tree now (the child itself ends with a signal, or exit code 1 on Windows).
  void kill();
  // The context's reason when the tree was killed because the context ended.
  std::optional<Error> interrupted() const;

  struct Impl;

 private:
  explicit Process(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

struct Completed {
  std::string out;  // standard output (with standard error when that is Stdio::merge)
  std::string err;  // standard error
  ExitStatus status;
  std::optional<Error> interrupted;  // set when the context ended the run
};

// Starts the child, writes `input` to its standard input (when launch.in is Stdio::pipe), collects
// its output until both streams end, and waits for it. Failing to start is an error; a child
// that exits with any status, or is killed because `ctx` ended, gives a Completed.
Result<Completed> run(const ProcessSpec& launch, const Context& ctx = {},
                      std::string_view input = {});

// The full path of a program as start() would find it.
Result<std::string> findProgram(std::string_view name);

}  // namespace tv::platform
