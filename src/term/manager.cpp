#include "term/manager.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/text.hpp"
#include "platform/pty.hpp"
#include "term/utf8_tail.hpp"

namespace tv::term {

using Clock = std::chrono::steady_clock;

struct Manager::Session {
  Session(std::string i, platform::PseudoTerminal t) : id(std::move(i)), pty(std::move(t)) {}

  const std::string id;
  platform::PseudoTerminal pty;  // open until the last holder lets go of the session
  std::atomic<bool> closing{false};
  std::thread waiter;  // joined by the reader

  std::mutex flowMu;  // guards the counts below
  std::condition_variable flowed;
  bool acking = false;            // the page has acknowledged at least once
  AckUnit unit = AckUnit::utf16;  // how the latest output went, which picks the window
  std::int64_t sentUnits = 0;
  std::int64_t ackedUnits = 0;

  std::mutex mu;  // guards done and code
  std::condition_variable ended;
  bool done = false;
  std::int64_t code = 0;

  bool isDone() {
    std::lock_guard lock(mu);
    return done;
  }
};

Manager::Manager(Events& events, Limits limits) : events_(events), limits_(limits) {}

Manager::~Manager() {
  CloseAll();
}

Status Manager::Start(const std::string& id, const std::string& commandLine, const std::string& dir,
                      long long columns, long long rows) {
  {
    std::lock_guard lock(mu_);
    if (sessions_.contains(id) || starting_.contains(id))
      return fail("terminal " + id + " already running");
    starting_.emplace(id, false);
  }

  platform::ProcessSpec launch;
  if constexpr (platform::kHostOs == platform::HostOs::windows) {
    launch.commandLine = commandLine;
  } else {
    launch.program = "/bin/sh";
    launch.args = {"-c", commandLine};
  }
  launch.dir = dir;
  auto pty = platform::PseudoTerminal::start(launch, platform::terminalSize(columns, rows));

  std::shared_ptr<Session> session;
  bool closeAsked = false;
  {
    std::lock_guard lock(mu_);
    closeAsked = starting_.at(id);
    starting_.erase(id);
    if (!pty) return fail(pty.error());
    session = std::make_shared<Session>(id, std::move(*pty));
    Session* s = session.get();
    s->waiter = std::thread([s] {
      const Result<std::int64_t> code = s->pty.wait();
      {
        std::lock_guard sessionLock(s->mu);
        s->code = code.value_or(1);
        s->done = true;
      }
      s->ended.notify_all();
      s->pty.closeConsole();
    });
    sessions_.emplace(id, session);
    readers_.spawn([this, session] { pump(session); });
  }
  // A Close that came while it started ends it now; its "exit" report still follows.
  if (closeAsked) {
    session->closing = true;
    session->pty.kill();
  }
  return {};
}

void Manager::pump(std::shared_ptr<Session> s) {
  std::string out;     // bytes read and not yet reported, held-back bytes first
  bool fresh = false;  // out holds bytes that arrived since the last report
  Clock::time_point since;
  auto report = [&] {
    const std::size_t cut = completePrefix(out);
    if (cut > 0) {
      std::string text = validUtf8(std::string_view(out).substr(0, cut));
      const std::int64_t chars = utf16Units(text);
      const auto bytes = static_cast<std::int64_t>(text.size());
      // Under the lock: an acknowledgement of this output can come before Data returns, and
      // must not be cut down to what was counted before it.
      std::lock_guard lock(s->flowMu);
      s->unit = events_.Data(s->id, std::move(text));
      s->sentUnits += s->unit == AckUnit::bytes ? bytes : chars;
    }
    out.erase(0, cut);
    fresh = false;
  };

  char buf[32 * 1024];
  for (;;) {
    // The page is behind: leave the output in the terminal, where the program blocks on it.
    while (!s->closing && events_.unsentBytes(s->id) > limits_.unsentHigh)
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    // The page's emulator is behind: a flood must not bury the answer to a Ctrl+C under
    // output the page has yet to draw.
    {
      std::unique_lock lock(s->flowMu);
      const auto high = [&] {
        return s->unit == AckUnit::bytes ? limits_.streamUnackedHigh : limits_.unackedHigh;
      };
      while (!s->closing && s->acking && s->sentUnits - s->ackedUnits > high())
        s->flowed.wait_for(lock, std::chrono::milliseconds(50));
    }

    auto wait = std::chrono::milliseconds(100);
    if (fresh) {
      wait = std::max(std::chrono::milliseconds(0),
                      std::chrono::duration_cast<std::chrono::milliseconds>(
                          since + limits_.frameDelay - Clock::now()));
    }
    // out is reported as soon as it reaches frameBytes, so it is always shorter here.
    const std::size_t room = std::min(sizeof buf, limits_.frameBytes - out.size());
    const Result<std::size_t> got = s->pty.read(std::span(buf, room), wait);
    if (!got && got.error().is(Errc::timeout)) {
      if (fresh) {
        report();
      } else if (s->isDone()) {
        break;  // the program ended and something it left behind keeps the terminal open
      }
      continue;
    }
    if (!got || *got == 0) break;
    if (!fresh) {
      fresh = true;
      since = Clock::now();
    }
    out.append(buf, *got);
    if (out.size() >= limits_.frameBytes || Clock::now() >= since + limits_.frameDelay) report();
  }
  if (fresh) report();  // an unfinished character left at the very end is dropped

  std::int64_t code = 0;
  {
    std::unique_lock lock(s->mu);
    s->ended.wait(lock, [&] { return s->done; });
    code = s->code;
  }
  s->waiter.join();
  {
    std::lock_guard lock(mu_);
    if (auto it = sessions_.find(s->id); it != sessions_.end() && it->second == s)
      sessions_.erase(it);
  }
  const std::string id = s->id;
  s.reset();  // closes the terminal unless a call still writes to it
  events_.Exit(id, code);
}

std::shared_ptr<Manager::Session> Manager::find(const std::string& id) {
  std::lock_guard lock(mu_);
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second;
}

Status Manager::Write(const std::string& id, std::string_view text) {
  auto s = find(id);
  if (!s) return fail("terminal " + id + " is not running");
  return s->pty.write(text);
}

Status Manager::Resize(const std::string& id, long long columns, long long rows) {
  auto s = find(id);
  if (!s) return fail("terminal " + id + " is not running");
  return s->pty.resize(platform::terminalSize(columns, rows));
}

Status Manager::Ack(const std::string& id, std::int64_t units) {
  auto s = find(id);
  if (!s) return fail("terminal " + id + " is not running");
  {
    std::lock_guard lock(s->flowMu);
    s->acking = true;
    // More than was sent would let the page lift the pause for output still to come.
    s->ackedUnits = std::min(s->sentUnits, s->ackedUnits + std::max<std::int64_t>(0, units));
  }
  s->flowed.notify_all();
  return {};
}

void Manager::Close(const std::string& id) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard lock(mu_);
    if (auto it = starting_.find(id); it != starting_.end()) it->second = true;
    if (auto it = sessions_.find(id); it != sessions_.end()) s = it->second;
  }
  if (!s) return;
  s->closing = true;
  s->pty.kill();
}

void Manager::CloseAll() {
  std::vector<std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(mu_);
    for (auto& [id, closeAsked] : starting_)
      closeAsked = true;
    for (const auto& [id, s] : sessions_)
      all.push_back(s);
  }
  for (const auto& s : all) {
    s->closing = true;
    s->pty.kill();
  }
}

bool Manager::waitIdle(std::chrono::milliseconds limit) {
  // A session is registered with its reader under one lock and leaves the map before its
  // reader ends, so no reader running means no session left.
  return readers_.wait(limit);
}

}  // namespace tv::term
