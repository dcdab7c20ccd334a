/*
 * Tests the terminal operations by calling them through the application's catalogue as the page
 * would, on an app started with settings that hold a shell, a WSL command template and three
 * agents. Output and exits arrive as "term:data" and "term:exit" events recorded in page. Each
 * test waits for them with page.waitFor, then reads them while holding page.mu. Sessions are named
 * by the id passed to TermStart. TALVORO_WSL_HOME points at a folder inside the test folder, so
 * the WSL home a session starts in can be checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/app_fixture_test.hpp"

namespace tv::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace bj = boost::json;

// The text of every "term:data" of a session so far; the caller holds the recorder's lock.
std::string termText(const testing::PageEvents& page, const std::string& id) {
  // Joins the data in the order it was recorded; an id with no output gives an empty string.
  std::string all;
  for (const auto& [name, args] : page.events)
    if (name == "term:data" && args.at(0).at("id").as_string() == id)
      all += std::string(args.at(0).at("data").as_string());
  return all;
}
bool exited(const testing::PageEvents& page, const std::string& id) {
  // True once any exit event for the id has been recorded.
  for (const auto& [name, args] : page.events)
    if (name == "term:exit" && args.at(0).at("id").as_string() == id) return true;
  return false;
}

class AppTerm : public testing::AppFixture {
 protected:
  void SetUp() override {
    makeFolder("app-term");
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "wslhome");
    ::setenv("TALVORO_WSL_HOME", (dir / "wslhome").c_str(), 1);
    // Two agents share the name "echoer"; AgentsRunTheirLastConfiguredCommandAndLeaveAShell
    // expects the later entry to win.
    startApp(R"js({
      "integratedTerminal": {"windows": "exec bash --norc --noprofile", "wsl": "wsl.exe -d {distro} --cd {dir}"},
      "agents": [
        {"name": "echoer", "command": {"windows": "echo first", "wsl": "echo first"}},
        {"name": "echoer", "command": {"windows": "echo \"it's the agent\"", "wsl": "echo \"it's the agent\" in $(pwd)"}},
        {"name": "winonly", "command": {"windows": "true", "wsl": ""}}
      ]})js");
  }
  void TearDown() override {
    // The variable is cleared only after the fixture's own teardown has run.
    AppFixture::TearDown();
    ::unsetenv("TALVORO_WSL_HOME");
  }
  CallResult call(std::string_view op, std::string_view args) {
    // The argument text must be a JSON array: parse throws on malformed text, and as_array throws
    // on any other value.
    return catalogue.call(op, bj::parse(args).as_array());
  }
  // JSON-encodes the path, so quotes and backslashes survive inside the hand-written argument
  // text.
  std::string quoted(const fs::path& p) { return bj::serialize(bj::value(p.string())); }
  // The share path of a host folder, as the page names a folder inside a distribution.
  std::string share(const std::string& distro, const fs::path& p) {
    // The path must be absolute so its leading '/' separates it from the distribution: "Debian"
    // and "/tmp/x/work" give \\wsl.localhost\Debian\tmp\x\work before encoding.
    std::string s = "\\\\wsl.localhost\\" + distro + p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return bj::serialize(bj::value(s));
  }
};

TEST_F(AppTerm, ShellInAFolderRoundTripsAndEnds) {
  auto env = call("TermStart", R"(["t1", )" + quoted(dir / "work") +
                                   R"(, {"kind":"windows","distro":""}, 80, 24])");
  ASSERT_TRUE(env) << env.error();
  // TermStart answers with the environment the session actually runs in.
  EXPECT_EQ(bj::serialize(*env), R"({"kind":"windows","distro":""})");
  // The nonzero exit status 3 lets the test tell the shell's own exit code apart from a default.
  ASSERT_TRUE(call("TermWrite", R"(["t1", "echo in:$(pwd); exit 3\r"])"));
  ASSERT_TRUE(page.waitFor([&] { return exited(page, "t1"); }));
  std::lock_guard lock(page.mu);
  EXPECT_NE(termText(page, "t1").find("in:" + (dir / "work").string()), std::string::npos);
  // The exit event is the last one recorded, and its argument carries the shell's status.
  EXPECT_EQ(bj::serialize(page.events.back().second), R"([{"id":"t1","code":3}])");
}

// A stream as the bridge's is to the term service: bytes kept, and whether the session's exit
// had been reported when it was finished.
struct RecordingStream : OutputStream {
  // With reading false, write refuses every chunk and open reports false, standing for a stream
  // whose reader has gone.
  explicit RecordingStream(testing::PageEvents& p, bool reading) : page(p), reading(reading) {}
  bool write(std::string b) override {
    std::lock_guard lock(mu);
    if (!reading) return false;
    bytes += b;
    return true;
  }
  void finish() override {
    // page.mu is taken and released before mu, so the two locks are never held together.
    const bool exitSeen = [&] {
      std::lock_guard pageLock(page.mu);
      return exited(page, "s1");
    }();
    std::lock_guard lock(mu);
    finished = true;
    finishedAfterExit = exitSeen;
  }
  std::size_t pending() const override { return 0; }
  bool open() const override { return reading; }

  testing::PageEvents& page;
  const bool reading;
  mutable std::mutex mu;
  std::string bytes;
  bool finished = false;
  // Records whether an exit event had already been recorded when finish ran; the test expects it
  // to stay false.
  bool finishedAfterExit = false;
};

TEST_F(AppTerm, AnAttachedStreamTakesTheOutputAndEndsBeforeTheExit) {
  // Each pass clears the events and attaches a new stream for s1 before the session starts.
  for (const bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "reading" : "its reader gone");
    page.clear();
    auto stream = std::make_shared<RecordingStream>(page, reading);
    app->terms().attachStream("s1", stream);
    ASSERT_TRUE(call("TermStart", R"(["s1", )" + quoted(dir / "work") +
                                      R"(, {"kind":"windows","distro":""}, 80, 24])"));
    // The octal escapes make printf write the UTF-8 bytes of "é" and $((6*7)) gives 42, so
    // "café-42" can only appear if the shell ran the command and the multibyte bytes arrived
    // whole.
    ASSERT_TRUE(call("TermWrite", R"(["s1", "printf 'caf\\303\\251-%s\\n' $((6*7)); exit 4\r"])"));
    ASSERT_TRUE(page.waitFor([&] { return exited(page, "s1"); }));
    std::string events;
    {
      std::lock_guard lock(page.mu);
      events = termText(page, "s1");
    }
    // The stream's fields are read only while holding its lock.
    std::lock_guard lock(stream->mu);
    // Output takes one way only: the stream while it is read, else the events.
    EXPECT_NE((reading ? stream->bytes : events).find("caf\xC3\xA9-42"), std::string::npos);
    EXPECT_EQ((reading ? events : stream->bytes).find("caf"), std::string::npos);
    // finish is required only of a stream that is being read.
    EXPECT_TRUE(stream->finished || !reading);
    EXPECT_FALSE(stream->finishedAfterExit);
  }
}

// w1 gives a share path in Debian while passing a windows environment; w2 gives no folder in a
// Ubuntu environment.
TEST_F(AppTerm, FolderInADistributionSelectsItAndItsHomeIsTheDefault) {
  // The folder's distribution wins over the environment passed.
  auto env = call("TermStart", R"(["w1", )" + share("Debian", dir / "work") +
                                   R"(, {"kind":"windows","distro":""}, 80, 24])");
  ASSERT_TRUE(env) << env.error();
  EXPECT_EQ(bj::serialize(*env), R"({"kind":"wsl","distro":"Debian"})");
  // No folder in WSL: the distribution's home folder.
  auto home = call("TermStart", R"(["w2", "", {"kind":"wsl","distro":"Ubuntu"}, 80, 24])");
  ASSERT_TRUE(home) << home.error();
  EXPECT_EQ(bj::serialize(*home), R"({"kind":"wsl","distro":"Ubuntu"})");
  ASSERT_TRUE(call("TermWrite", R"(["w1", "echo at:$(pwd); exit\r"])"));
  ASSERT_TRUE(call("TermWrite", R"(["w2", "echo at:$(pwd); exit\r"])"));
  ASSERT_TRUE(page.waitFor([&] { return exited(page, "w1") && exited(page, "w2"); }));
  std::lock_guard lock(page.mu);
  // The share path resolves to the host folder dir/work, and w2 starts in the folder
  // TALVORO_WSL_HOME names.
  EXPECT_NE(termText(page, "w1").find("at:" + (dir / "work").string()), std::string::npos);
  EXPECT_NE(termText(page, "w2").find("at:" + (dir / "wslhome").string()), std::string::npos);
}

// a1 runs the windows command in a host folder; a2's share path selects the WSL command, whose "in
// $(pwd)" shows the folder it ran in.
TEST_F(AppTerm, AgentsRunTheirLastConfiguredCommandAndLeaveAShell) {
  ASSERT_TRUE(call("TermStartAgent", R"(["a1", "echoer", )" + quoted(dir / "work") +
                                         R"(, {"kind":"windows","distro":""}, 80, 24])"));
  ASSERT_TRUE(call("TermStartAgent", R"(["a2", "echoer", )" + share("Ubuntu", dir / "work") +
                                         R"(, {"kind":"windows","distro":""}, 80, 24])"));
  // On timeout, both sessions' output is printed after the failure.
  ASSERT_TRUE(page.waitFor([&] {
    return termText(page, "a1").find("it's the agent") != std::string::npos &&
           termText(page, "a2").find("it's the agent in " + (dir / "work").string()) !=
               std::string::npos;
  })) << termText(page, "a1")
      << "\n---\n"
      << termText(page, "a2");
  // The shell after the agent keeps the session open until it is closed.
  {
    std::lock_guard lock(page.mu);
    EXPECT_FALSE(exited(page, "a1"));
    EXPECT_FALSE(exited(page, "a2"));
    // No "first" shows that the earlier entry named "echoer" was not run.
    EXPECT_EQ(termText(page, "a1").find("first"), std::string::npos);
  }
  // Ends both open sessions, each then reporting its exit.
  ASSERT_TRUE(call("TermCloseAll", "[]"));
  EXPECT_TRUE(page.waitFor([&] { return exited(page, "a1") && exited(page, "a2"); }));
}

TEST_F(AppTerm, ConfigurationAndSessionErrors) {
  struct Case {
    const char* op;
    std::string args;
    std::string error;
  };
  // Rewrites the settings after startup; the cases expect these settings to apply, and "sleep 30"
  // keeps dup running for the duplicate case.
  std::ofstream(dir / "settings.json")
      << R"({"integratedTerminal": {"windows": "sleep 30", "wsl": ""},
      "agents": [{"name": "winonly", "command": {"windows": "true", "wsl": ""}}]})";
  ASSERT_TRUE(call("TermStart", R"(["dup", "", {"kind":"windows","distro":""}, 80, 24])"));
  const Case cases[] = {
      {"TermStart", R"(["x", "", {"kind":"wsl","distro":"Ubuntu"}, 80, 24])",
       "no integrated terminal configured for WSL: Ubuntu (settings.json → integratedTerminal)"},
      {"TermStartAgent", R"(["x", "winonly", "", {"kind":"wsl","distro":"Ubuntu"}, 80, 24])",
       "no command configured for agent \"winonly\" in WSL: Ubuntu (settings.json → agents)"},
      {"TermStartAgent", R"(["x", "nobody", "", {"kind":"windows","distro":""}, 80, 24])",
       "no command configured for agent \"nobody\" in Linux (settings.json → agents)"},
      {"TermStart", R"(["dup", "", {"kind":"windows","distro":""}, 80, 24])",
       "terminal dup already running"},
      {"TermWrite", R"(["nope", "x"])", "terminal nope is not running"},
      {"TermResize", R"(["nope", 10, 10])", "terminal nope is not running"},
  };
  for (const auto& c : cases) {
    auto r = call(c.op, c.args);
    ASSERT_FALSE(r) << c.op << c.args;
    EXPECT_EQ(r.error(), c.error);
  }
  // Closing an id that is not running succeeds without an error.
  EXPECT_TRUE(call("TermClose", R"(["nope"])"));  // silent
  ASSERT_TRUE(call("TermClose", R"(["dup"])"));
  EXPECT_TRUE(page.waitFor([&] { return exited(page, "dup"); }));
}

}  // namespace
}  // namespace tv::app
