/*
 * Runs Manager against real shell commands and records everything its Handler receives. Recorder
 * stores Exit, Log and Message calls per key under one mutex and wakes waitFor on each call. The
 * tests start small bash scripts as servers, send messages and wait for the recorded results. They
 * cover round trips through an echo server, the exit text, killing after the grace period, bad and
 * oversized server output, racing starts of one key and a failing start. When built with it, they
 * also cover a real bash language server.
 */
#include "lsp/manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/json.hpp"
#include "lsp/framing.hpp"
#include "lsp/uri.hpp"

namespace tv::lsp {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Handler calls arrive from the reader and error threads, so each one takes mu and notifies
// changed. Tests read the maps under the same mutex.
class Recorder : public Handler {
 public:
  void Exit(const std::string& key, const std::string& text) override {
    std::lock_guard lock(mu);
    exits[key].push_back(text);
    changed.notify_all();
  }
  void Log(const std::string& key, const std::string& line) override {
    std::lock_guard lock(mu);
    logs[key].push_back(line);
    changed.notify_all();
  }
  void Message(const std::string& key, const std::string& message) override {
    std::lock_guard lock(mu);
    messages[key].push_back(message);
    changed.notify_all();
  }
  // Waits until ready holds, rechecking it on each notification. ready runs with mu held, so it
  // may read the maps directly.
  bool waitFor(const std::function<bool()>& ready, std::chrono::seconds limit = 10s) {
    std::unique_lock lock(mu);
    return changed.wait_for(lock, limit, ready);
  }
  std::optional<std::string> waitExit(const std::string& key) {
    // waitFor releases mu on return, so the lock is taken again to read the first Exit. An empty
    // optional means none arrived within 10 s.
    if (!waitFor([&] { return !exits[key].empty(); })) return std::nullopt;
    std::lock_guard lock(mu);
    return exits[key].front();
  }

  std::mutex mu;
  std::condition_variable changed;
  std::map<std::string, std::vector<std::string>> exits, logs, messages;
};

// Answers every framed message with the same body; ends when its input ends.
constexpr const char* kEchoServer =
    "LC_ALL=C exec bash -c 'while IFS= read -r line; do "
    "if [ -z \"${line//[[:space:]]/}\" ]; then IFS= read -r -N \"$len\" body || exit 0; "
    "printf \"Content-Length: %d\\r\\n\\r\\n%s\" \"${#body}\" \"$body\"; "
    "else case $line in Content-Length:*) len=${line//[^0-9]/};; esac; fi; done'";

// A host server's URIs are the page's on a POSIX host, even one that would be a Windows drive.
TEST(LspManager, MessagesTravelBothWaysWithTheirURIsOnTheHost) {
  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("echo", WindowsEnv, "/tmp", kEchoServer));
  // The 20-digit id and 1.50 show that numbers keep their literal text. The percent-encoded drive
  // URI shows that the host translation leaves it as written.
  ASSERT_TRUE(m.Send(
      "echo", R"({"id":12345678901234567890, "x":1.50, "uri":"file:///c%3A/a%20b.go", "t":"é"})"));
  ASSERT_TRUE(m.Send("echo", "{ }"));
  ASSERT_TRUE(rec.waitFor([&] { return rec.messages["echo"].size() == 2; }));
  std::unique_lock lock(rec.mu);  // the read thread may still be adding
  EXPECT_EQ(rec.messages["echo"][0],
            R"({"id":12345678901234567890,"t":"é","uri":"file:///c%3A/a%20b.go","x":1.50})");
  // Without "file:" the message passes unparsed, so its inner space survives.
  EXPECT_EQ(rec.messages["echo"][1], "{ }");  // no URI: not even parsed
  lock.unlock();

  auto broken = m.Send("echo", R"({"uri":"file:///x")");
  EXPECT_FALSE(broken);  // not JSON but holds a URI: refused, nothing written

  m.Stop("echo");
  // The Exit text is empty because the server wrote no error lines and its read loop ended with
  // status 0.
  EXPECT_EQ(rec.waitExit("echo"), "");  // ended by itself on the exit notification
  auto after = m.Send("echo", "{}");
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().text, "language server echo is not running");
}

TEST(LspManager, ExitTextIsTheLastEightErrorLinesOrHowItEnded) {
  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("noisy", WindowsEnv, "",
                      "for i in $(seq 1 20); do echo \"line $i\" >&2; done; exit 3"));
  // No error output, so the exit text falls back to the status.
  ASSERT_TRUE(m.Start("quiet", WindowsEnv, "", "exit 2"));
  EXPECT_EQ(rec.waitExit("noisy"),
            "line 13\nline 14\nline 15\nline 16\nline 17\nline 18\nline 19\nline 20");
  EXPECT_EQ(rec.waitExit("quiet"), "exit status 2");
  std::lock_guard lock(rec.mu);
  // Every line is logged, even though only eight stay in the tail.
  EXPECT_EQ(rec.logs["noisy"].size(), 20u);
}

TEST(LspManager, ServerIgnoringExitIsKilledAfterTheGracePeriod) {
  Recorder rec;
  Manager m(rec, 300ms);
  // exec sleep replaces the shell and reads no input, so the exit notification has no effect and
  // only the kill after 300 ms ends it.
  ASSERT_TRUE(m.Start("stubborn", WindowsEnv, "", "exec sleep 30 </dev/null"));
  const auto began = std::chrono::steady_clock::now();
  m.Stop("stubborn");
  EXPECT_EQ(rec.waitExit("stubborn"), "signal: killed");
  // Far below sleep's 30 s, which shows that the kill ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
}

TEST(LspManager, BadAndOversizedMessagesFromTheServer) {
  Recorder rec;
  Manager m(rec);
  // A broken message with a URI is logged and dropped; the next one still arrives.
  ASSERT_TRUE(m.Start("bad", WindowsEnv, "",
                      "printf 'Content-Length: 16\\r\\n\\r\\n{\"u\":\"file:///x\"'; "
                      "printf 'Content-Length: 2\\r\\n\\r\\n[]'; sleep 30"));
  // The first body, 16 bytes of unterminated JSON holding a URI, is logged and dropped, so "[]" is
  // the first message delivered.
  ASSERT_TRUE(rec.waitFor([&] { return !rec.messages["bad"].empty(); }))
      << testing::PrintToString(rec.logs["bad"]);
  {
    std::lock_guard lock(rec.mu);
    EXPECT_EQ(rec.messages["bad"].front(), "[]");
    ASSERT_FALSE(rec.logs["bad"].empty());
    EXPECT_TRUE(rec.logs["bad"].front().starts_with("bad message from server: "))
        << rec.logs["bad"].front();
  }
  // A length over the limit ends the server instead of allocating it.
  ASSERT_TRUE(m.Start("huge", WindowsEnv, "",
                      "printf 'Content-Length: 99999999999\\r\\n\\r\\n'; exec sleep 30"));
  // 99999999999 is over kMaxMessageBytes (67108864), so readLoop cancels the context and the
  // sleeping process is killed.
  EXPECT_EQ(rec.waitExit("huge"), "signal: killed");
  std::lock_guard lock(rec.mu);
  ASSERT_FALSE(rec.logs["huge"].empty());
  EXPECT_EQ(
      rec.logs["huge"].front(),
      "stopping the server: message of 99999999999 bytes is over the limit of 67108864 bytes");
}

TEST(LspManager, ConcurrentStartsOfOneKeyLeaveOneServer) {
  // A per-run file to which every launched process appends its shell's id, so the processes from
  // lost races can be counted.
  const fs::path pids =
      fs::temp_directory_path() /
      ("tv-lsp-pids-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  Recorder rec;
  {
    Manager m(rec, 300ms);
    std::vector<std::thread> starts;
    // Six threads start the same key at once. Each call succeeds, whether it registered the server
    // or lost the race and cancelled its own.
    for (int i = 0; i < 6; ++i) {
      starts.emplace_back([&] {
        EXPECT_TRUE(
            m.Start("same", WindowsEnv, "", "echo $$ >> " + pids.string() + "; exec sleep 30"));
      });
    }
    for (auto& t : starts)
      t.join();
    // Gives the cancelled losers time to be killed before the count.
    std::this_thread::sleep_for(300ms);
    // Every process that wrote its id is gone except one.
    std::ifstream in(pids);
    int alive = 0;
    // Counts ids still present under /proc, so this check needs a Linux host.
    for (std::string pid; in >> pid;)
      alive += fs::exists("/proc/" + pid) ? 1 : 0;
    EXPECT_EQ(alive, 1);
    auto again = m.Start("same", WindowsEnv, "", "exit 9");  // already running: nothing starts
    EXPECT_TRUE(again);
  }  // the manager stops the server on its way out
  std::lock_guard lock(rec.mu);
  // Only the registered server had a reader, so exactly one Exit is reported; the losers never
  // entered the map.
  EXPECT_EQ(rec.exits["same"].size(), 1u);
  fs::remove(pids);
}

TEST(LspManager, StartFailureNamesTheCommand) {
  Recorder rec;
  Manager m(rec);
  // A missing working folder makes the launch fail, and the error is wrapped with the quoted
  // command.
  auto s = m.Start("k", WindowsEnv, "/nonexistent-talvoro-dir", "true");
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().text.starts_with("start \"true\": ")) << s.error().text;
}

#ifdef TALVORO_BASH_LANGUAGE_SERVER
// bash-language-server, installed by the set-up script, answers initialize and publishes the
// diagnostics of an opened script.
TEST(LspManager, RealServerAnswersAndPublishesDiagnostics) {
  // The path comes from the build; the message names the set-up script that installs the server.
  ASSERT_TRUE(fs::exists(TALVORO_BASH_LANGUAGE_SERVER))
      << "run scripts/setup.sh to install " << TALVORO_BASH_LANGUAGE_SERVER;
  const fs::path dir =
      fs::temp_directory_path() /
      ("tv-lsp-bash-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  // The unquoted $undefined_var and $1 are what the SC2086 diagnostic awaited below refers to.
  const std::string script = "#!/bin/bash\necho $undefined_var\nif [ $1 = x ]; then echo; fi\n";
  std::ofstream(dir / "a.sh") << script;
  // Both URIs are built from host paths with PathToURI, matching what the host translation passes
  // through.
  const std::string root = PathToURI(dir.string());
  const std::string file = PathToURI((dir / "a.sh").string());

  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("sh", WindowsEnv, dir.string(),
                      std::string(TALVORO_BASH_LANGUAGE_SERVER) + " start"));
  boost::json::object init{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}};
  init["params"] = boost::json::object{
      {"processId", nullptr}, {"rootUri", root}, {"capabilities", boost::json::object{}}};
  ASSERT_TRUE(m.Send("sh", boost::json::serialize(init)));
  auto hasMessage = [&](std::string_view needle) {
    for (const auto& msg : rec.messages["sh"])
      if (msg.find(needle) != std::string::npos) return true;
    return false;
  };
  // The initialize reply is recognised by its "capabilities" member; 30 s allows for the server's
  // start-up.
  ASSERT_TRUE(rec.waitFor([&] { return hasMessage("\"capabilities\""); }, 30s));
  ASSERT_TRUE(m.Send("sh", R"({"jsonrpc":"2.0","method":"initialized","params":{}})"));
  boost::json::object open{{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"}};
  open["params"] = boost::json::object{
      {"textDocument",
       boost::json::object{
           {"uri", file}, {"languageId", "shellscript"}, {"version", 1}, {"text", script}}}};
  ASSERT_TRUE(m.Send("sh", boost::json::serialize(open)));
  // Diagnostics are published some time after didOpen, so the test waits up to 60 s for both
  // strings.
  EXPECT_TRUE(rec.waitFor(
      [&] { return hasMessage("textDocument/publishDiagnostics") && hasMessage("SC2086"); }, 60s));
  m.Stop("sh");
  // Only checks that an Exit arrives, not its text.
  EXPECT_TRUE(rec.waitExit("sh"));
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace tv::lsp
