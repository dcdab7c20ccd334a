/*
 * Runs each language server as a child process with piped standard streams and relays its traffic.
 * Start launches the process, registers it under its key and spawns readLoop on the readers_ task
 * group. readLoop unframes the output, translates file URIs for the page and passes each message
 * to the Handler, while a second thread forwards standard-error lines to Log and keeps the newest
 * eight in Tail. Send translates URIs the other way and frames the body under the server's write
 * lock. Stop removes the key, sends the exit notification and kills the tree if the process is not
 * done within stopGrace_; readLoop reports Exit after waiting for the process.
 */
#include "lsp/manager.hpp"

#include <cstdlib>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "base/context.hpp"
#include "base/text.hpp"
#include "env/command.hpp"
#include "env/winpath.hpp"
#include "lsp/framing.hpp"
#include "lsp/rewrite.hpp"
#include "lsp/uri.hpp"
#include "platform/environment.hpp"
#include "platform/process.hpp"

namespace tv::lsp {
namespace {

// The last few standard-error lines: what a server says before it dies is usually the reason.
class Tail {
 public:
  // Keeps only the newest eight lines, dropping the oldest first.
  void add(std::string line) {
    std::lock_guard lock(mu_);
    lines_.push_back(std::move(line));
    while (lines_.size() > 8)
      lines_.pop_front();
  }
  std::string text() const {
    std::lock_guard lock(mu_);
    std::string all;
    for (const auto& l : lines_) {
      if (!all.empty()) all += '\n';
      all += l;
    }
    // Joins the lines with line feeds and trims surrounding white space. If only white space was
    // written the result is empty, which readLoop treats as no text and falls back to the exit
    // status.
    const auto first = all.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = all.find_last_not_of(" \t\r\n\f\v");
    return all.substr(first, last - first + 1);
  }

 private:
  mutable std::mutex mu_;
  std::deque<std::string> lines_;
};

// Longest unfinished standard-error line held while waiting for its line feed; past this the error
// thread stops reading.
constexpr std::size_t kMaxLogLine = 1 << 20;

}  // namespace

// Shared by the map, readLoop, its error thread and any Send or Stop that looked it up, so it
// stays alive after leaving servers_.
struct Manager::Server {
  std::string key;
  Env env;
  Context ctx;  // cancelling it kills the server's process tree
  std::optional<platform::Process> process;
  std::mutex wmu;  // one frame at a time on the server's input
  platform::Pipe in;
  platform::Pipe out, err;
  Tail tail;

  std::mutex mu;
  std::condition_variable ended;
  bool done = false;  // the process has been waited for
};

std::string windowsExtraPath() {
  std::vector<std::string> dirs;
  if (auto gopath = platform::getEnv("GOPATH")) dirs.push_back(winpath::join({*gopath, "bin"}));
  if (auto home = platform::getEnv("USERPROFILE"))
    dirs.push_back(winpath::join({*home, "go", "bin"}));
  if (auto appdata = platform::getEnv("APPDATA")) dirs.push_back(winpath::join({*appdata, "npm"}));
  std::string out;
  for (const auto& d : dirs) {
    if (!out.empty()) out += ';';
    out += d;
  }
  return out;
}

Manager::Manager(Handler& handler, std::chrono::milliseconds stopGrace)
    : handler_(handler), stopGrace_(stopGrace) {}

Manager::~Manager() {
  StopAll();
}

Status Manager::Start(const std::string& key, const Env& env, const std::string& dir,
                      const std::string& commandLine) {
  {
    std::lock_guard lock(mu_);
    // This first check avoids launching a process for a key that is already running. It is
    // repeated after the launch because the lock is not held while starting.
    if (servers_.contains(key)) return {};
  }
  auto s = std::make_shared<Server>();
  s->key = key;
  s->env = env;
  // Each server gets its own cancellable context; cancelling it is how Stop, an over-limit message
  // and a lost race kill the process tree.
  s->ctx = Context().withCancel();
  // A WSL command gets kWslPathPrefix, which ends in exec so that the shell is replaced by the
  // server.
  const std::string line = env.isWSL() ? std::string(kWslPathPrefix) + commandLine : commandLine;
  platform::ProcessSpec launch = env::Command(env, dir, line);
  launch.in = launch.out = launch.err = platform::Stdio::pipe;
  // On a Windows host the extra folders go in front of the inherited PATH. When none of their
  // variables is set, the value begins with ';'.
  if (platform::kHostOs == platform::HostOs::windows && !env.isWSL()) {
    launch.env.push_back("PATH=" + windowsExtraPath() + ";" +
                         platform::getEnv("PATH").value_or(""));
  }
  auto process = platform::Process::start(launch, s->ctx);
  if (!process) {
    s->ctx.cancel();
    return fail(process.error().wrap("start " + quote(commandLine)));
  }
  // The pipes are moved into the Server before the process is stored, so readLoop, Send and Stop
  // reach them there.
  s->in = std::move(process->input());
  s->out = std::move(process->output());
  s->err = std::move(process->errors());
  s->process.emplace(std::move(*process));
  {
    std::lock_guard lock(mu_);
    // Registration and spawning the reader happen under one lock, which waitIdle relies on.
    if (!servers_.contains(key)) {
      servers_.emplace(key, s);
      readers_.spawn([this, s] { readLoop(s); });
      return {};
    }
  }
  // Another start of this key won meanwhile: this server goes at once, with its tree.
  s->ctx.cancel();
  return {};
}

void Manager::readLoop(std::shared_ptr<Server> s) {
  // Standard error is drained on its own thread, so the server can keep writing to it while this
  // thread blocks reading its output.
  std::thread errors([this, s] {
    std::string pending;
    char buf[64 * 1024];
    for (;;) {
      auto got = s->err.read(buf);
      if (!got || *got == 0) break;
      pending.append(buf, *got);
      std::size_t start = 0;
      // Splits every complete line out of pending, and start marks where the unfinished rest
      // begins. For example, pending "a\r\nb" yields the line "a" and keeps "b".
      for (auto lf = pending.find('\n'); lf != std::string::npos; lf = pending.find('\n', start)) {
        std::string line = pending.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = lf + 1;
        line = validUtf8(line);
        s->tail.add(line);
        handler_.Log(s->key, line);
      }
      pending.erase(0, start);
      if (pending.size() > kMaxLogLine) return;  // no line is that long: stop listening
    }
    // Text after the last line feed still counts as a line when the stream ends normally.
    if (!pending.empty()) {
      if (pending.back() == '\r') pending.pop_back();
      pending = validUtf8(pending);
      s->tail.add(pending);
      handler_.Log(s->key, pending);
    }
  });

  std::optional<Error> readError;
  FrameReader reader([&](std::span<char> b) { return s->out.read(b); });
  const Translation toClient = [env = s->env](std::string_view uri) {
    return ServerToClient(env, uri);
  };
  for (;;) {
    auto body = reader.next();
    if (!body) {
      readError = body.error();
      // Only a length over the limit (invalid_argument) kills the server at once. An end inside a
      // body or a failed read just ends the loop, and the process is then waited for.
      if (readError->is(Errc::invalid_argument)) {
        handler_.Log(s->key, "stopping the server: " + readError->text);
        s->ctx.cancel();
      }
      break;
    }
    if (!*body) break;
    // A message that fails to parse is logged and skipped. The framing already delimited it, so
    // the next message still reads correctly.
    auto message = rewriteURIs(**body, toClient);
    if (!message) {
      handler_.Log(s->key, "bad message from server: " + message.error().text);
      continue;
    }
    handler_.Message(s->key, validUtf8(*message));
  }
  s->out.close();

  // The process is waited for and the error thread joined before the exit text is built, so every
  // error line is already in the tail.
  const auto status = s->process->wait();
  errors.join();
  {
    // done is set under s->mu before the notification, so a Stop waiting on ended either sees it
    // or is woken.
    std::lock_guard lock(s->mu);
    s->done = true;
  }
  s->ended.notify_all();
  {
    std::lock_guard lock(mu_);
    // Erases only if the entry is still this server. Stop may already have removed it, and a new
    // Start may have registered a fresh Server under the same key.
    if (auto it = servers_.find(s->key); it != servers_.end() && it->second == s)
      servers_.erase(it);
  }
  // The exit text falls back in order: the last error lines, a failed wait, an unsuccessful status
  // such as "exit status 2", then the read error.
  std::string text = s->tail.text();
  if (text.empty() && !status) text = status.error().text;
  if (text.empty() && status && !status->success()) text = status->text();
  if (text.empty() && readError) text = readError->text;
  const std::string key = s->key;
  // Drops this thread's reference before Exit. The key was copied first because it lives in the
  // Server.
  s.reset();
  handler_.Exit(key, text);
}

Status Manager::Send(const std::string& key, std::string_view message) {
  std::shared_ptr<Server> s;
  {
    std::lock_guard lock(mu_);
    if (auto it = servers_.find(key); it != servers_.end()) s = it->second;
  }
  if (!s) return fail("language server " + key + " is not running");
  const Translation toServer = [env = s->env](std::string_view uri) {
    return ClientToServer(env, uri);
  };
  // A message that holds "file:" but is not valid JSON fails here, before anything is written.
  const std::string body = TV_TRY(rewriteURIs(message, toServer));
  // wmu keeps each frame whole on the pipe when several threads send, and orders sends against
  // Stop's close.
  std::lock_guard lock(s->wmu);
  return s->in.write(frame(body));
}

void Manager::Stop(const std::string& key) {
  std::shared_ptr<Server> s;
  {
    std::lock_guard lock(mu_);
    auto it = servers_.find(key);
    if (it == servers_.end()) return;
    // The key leaves the map at once: a later Send fails, and a new Start can launch another
    // server under the key while this one winds down.
    s = std::move(it->second);
    servers_.erase(it);
  }
  {
    std::lock_guard lock(s->wmu);
    (void)s->in.write(frame(R"({"jsonrpc":"2.0","method":"exit"})"));
    s->in.close();
  }
  std::unique_lock lock(s->mu);
  // Waits up to stopGrace_ for readLoop to mark the process done. A server still alive after that
  // is killed with its tree, and readLoop then reports its Exit.
  if (!s->ended.wait_for(lock, stopGrace_, [&] { return s->done; })) s->ctx.cancel();
}

void Manager::StopAll() {
  std::vector<std::string> keys;
  {
    // Keys are copied under the lock and each Stop runs on its own thread, so the grace periods
    // overlap. For example, three servers that ignore exit take one 2 s wait, not 6 s.
    std::lock_guard lock(mu_);
    for (const auto& [key, s] : servers_)
      keys.push_back(key);
  }
  std::vector<std::thread> stops;
  for (const auto& key : keys)
    stops.emplace_back([this, key] { Stop(key); });
  for (auto& t : stops)
    t.join();
}

bool Manager::waitIdle(std::chrono::milliseconds limit) {
  // A server is registered with its reader under one lock and leaves the map before its
  // reader ends (Stop takes it out earlier still), so no reader running means none left.
  return readers_.wait(limit);
}

}  // namespace tv::lsp
