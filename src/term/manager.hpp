#pragma once
// Interactive programs (a shell, an AI agent's command-line tool) in pseudo terminals, one
// session per id the page chose. Output goes to the page as UTF-8 text in frames of about
// 16 ms or 64 KB, never splitting a character; while the page has too much output still
// unsent, reading pauses, so the program blocks on a full terminal instead of this process
// growing without bound. Keyboard input is never held back by that pause.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/task_group.hpp"
#include "platform/host.hpp"

namespace tv::term {

// "term:data"
struct TermData {
  std::string id;
  std::string data;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("id", &TermData::id), json::field("data", &TermData::data)};
  }
};

// "term:exit"
struct TermExit {
  std::string id;
  std::int64_t code = 0;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("id", &TermExit::id), json::field("code", &TermExit::code)};
  }
};

// How the page counts the output it acknowledges: characters as its text has them, or bytes
// when the output reached it as bytes.
enum class AckUnit { utf16, bytes };

// Where sessions report; called from each session's own reader thread.
class Events {
 public:
  virtual ~Events() = default;
  // Says how the page will count this output when it acknowledges it.
  virtual AckUnit Data(const std::string& id, std::string text) = 0;
  // Always after the session's last Data.
  virtual void Exit(const std::string& id, std::int64_t code) = 0;
  // How many bytes of the session's earlier reports still wait to reach the page.
  virtual std::size_t unsentBytes(const std::string& id) const {
    (void)id;
    return 0;
  }
};

struct Limits {
  std::chrono::milliseconds frameDelay{16};  // longest wait before sending what was read
  std::size_t frameBytes = 64 * 1024;        // a frame never grows past this
  std::size_t unsentHigh = 1024 * 1024;      // reading pauses above this many unsent bytes
  // Once a page acknowledges what its emulator has shown, reading also pauses while this many
  // characters (UTF-16 units) are sent as events and not yet acknowledged.
  std::int64_t unackedHigh = 1024 * 1024;
  // The same for output that went as bytes on the session's own stream. No answer of the page's
  // socket waits behind that, so the window is wider: the emulator stays fed while the
  // acknowledgements travel back, and what a Ctrl+C waits behind still draws in well under a
  // second.
  std::int64_t streamUnackedHigh = 2 * 1024 * 1024;
};

class Manager {
 public:
  explicit Manager(Events& events, Limits limits = {});
  // Ends every session; the task group then waits for their readers.
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Starts `commandLine` in a new terminal of the given size (clamped to what a terminal
  // accepts), in `dir` (empty: this process's folder). Windows runs the line as it is; POSIX
  // hosts run it with /bin/sh -c. The id is reserved under the lock and the program started
  // outside it, so a slow start holds up no other session's calls.
  Status Start(const std::string& id, const std::string& commandLine, const std::string& dir,
               long long columns, long long rows);
  Status Write(const std::string& id, std::string_view text);
  Status Resize(const std::string& id, long long columns, long long rows);
  // The page's emulator has shown `units` more characters of the session's output. A page that
  // never acknowledges gets the output as fast as its connection takes it.
  Status Ack(const std::string& id, std::int64_t units);
  // Ends the session; its "exit" report still follows. Silent for an id that is not running.
  void Close(const std::string& id);
  void CloseAll();

  // Blocks until no session is left and every reader has reported its end; false on time-out.
  bool waitIdle(std::chrono::milliseconds limit);

  struct Session;

 private:
  void pump(std::shared_ptr<Session> session);
  std::shared_ptr<Session> find(const std::string& id);

  Events& events_;
  const Limits limits_;
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;  // guarded by mu_
  // Ids whose start is under way, guarded by mu_; true once a Close asked for its end.
  std::map<std::string, bool> starting_;
  TaskGroup readers_;  // one per session; last, so it is joined before the rest goes
};

}  // namespace tv::term
