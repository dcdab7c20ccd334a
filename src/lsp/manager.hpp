#pragma once
// Language servers as child processes, in the host or in a WSL distribution, each under a key
// the caller chose. Messages are framed and unframed here and their file URIs translated for
// the server's environment; the protocol itself is the page's business.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/env_record.hpp"
#include "base/error.hpp"
#include "base/task_group.hpp"

namespace tv::lsp {

// Where servers report; Message and Log of one server come from two threads and may interleave.
class Handler {
 public:
  virtual ~Handler() = default;
  // Once per server, whatever ended it: its last standard-error lines, or how it ended.
  virtual void Exit(const std::string& key, const std::string& text) = 0;
  virtual void Log(const std::string& key, const std::string& line) = 0;
  virtual void Message(const std::string& key, const std::string& message) = 0;
};

// Put before a WSL server's command: Windows folders leave PATH (they make every lookup slow
// and can shadow Linux tools), the usual user install folders come first.
inline constexpr std::string_view kWslPathPrefix =
    "PATH=\"$(printf %s \"$PATH\" | tr ':' '\\n' | grep -v '^/mnt/' | paste -sd: -)\"; "
    "export PATH=\"$HOME/go/bin:$HOME/.local/bin:/usr/local/go/bin:$PATH\"; exec ";

// The folders put in front of PATH for servers started on a Windows host: %GOPATH%\bin,
// the home folder's go\bin and %APPDATA%\npm, those that apply, joined with ";".
std::string windowsExtraPath();

class Manager {
 public:
  explicit Manager(Handler& handler, std::chrono::milliseconds stopGrace = std::chrono::seconds(2));
  // Stops every server; the task group then waits until each has reported its end.
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Starts `commandLine` with the environment's shell in `dir`. A key already running is left
  // as it is, and that counts as success.
  Status Start(const std::string& key, const Env& env, const std::string& dir,
               const std::string& commandLine);
  Status Send(const std::string& key, std::string_view message);
  // Sends the exit notification and closes the server's input; a server still running after
  // the grace period is killed with its process tree. Nothing for a key that is not running.
  void Stop(const std::string& key);
  void StopAll();

  // Blocks until every server has reported its end; false on time-out.
  bool waitIdle(std::chrono::milliseconds limit);

  struct Server;

 private:
  void readLoop(std::shared_ptr<Server> server);

  Handler& handler_;
  const std::chrono::milliseconds stopGrace_;
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Server>> servers_;  // guarded by mu_
  TaskGroup readers_;  // one per server; last, so it is joined before the rest goes
};

}  // namespace tv::lsp
