#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/environment.hpp"
#include "platform/process.hpp"
#include "platform/test_child_win32.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_folder.hpp"

namespace tv::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

ProcessSpec child(std::vector<std::string> actions) {
  return {.program = utf8(testChildPath()), .args = std::move(actions)};
}

TEST(WindowsProcess, RunCollectsStreams) {
  struct Case {
    const char* name;
    ProcessSpec launch;
    std::string input;
    std::string out, err;
    int code;
  };
  test::TempFolder tmp("process");
  const fs::path folder = tmp.path() / L"carpeta \u00f1";
  fs::create_directory(folder);
  ProcessSpec merged = child({"out:one", "err:two", "out:three"});
  merged.err = Stdio::merge;
  ProcessSpec fed = child({"cat", "err:done"});
  fed.in = Stdio::pipe;
  ProcessSpec env = child({"env:TV_A", "env:tv_b", "env:NoDefaultCurrentDirectoryInExePath"});
  env.env = {"TV_A=first", "TV_B=x", "TV_A=second"};
  ProcessSpec dir = child({"cwd"});
  dir.dir = utf8(folder);
  // The C runtime's quoting rules: spaces, quotes, backslashes before quotes and at the end,
  // empty arguments and text outside ASCII all arrive as they were given.
  ProcessSpec args = child({"args", "a b", "say \"hi\"", R"(back\\slash\)", "", "\u00f1 \u20ac"});
  const std::string big(3 << 20, 'x');  // more than any pipe buffer, in both directions

  const Case cases[] = {
      {"separate", child({"out:out", "err:err", "exit:3"}), "", "out\n", "err\n", 3},
      {"merged", merged, "", "one\ntwo\nthree\n", "", 0},
      {"input", fed, big, big, "done\n", 0},
      {"later entry wins, names without case", env, "", "second\nx\n1\n", "", 0},
      {"working folder", dir, "", utf8(folder) + "\n", "", 0},
      {"arguments", args, "", "a b\nsay \"hi\"\nback\\\\slash\\\n\n\u00f1 \u20ac\n", "", 0},
  };
  for (const auto& c : cases) {
    auto r = run(c.launch, {}, c.input);
    ASSERT_TRUE(r) << c.name << ": " << r.error().text;
    EXPECT_TRUE(r->out == c.out) << c.name << ": " << r->out.substr(0, 200);
    EXPECT_EQ(r->err, c.err) << c.name;
    EXPECT_EQ(r->status.code, c.code) << c.name;
    EXPECT_FALSE(r->interrupted) << c.name;
  }

  // cmd.exe takes its command line as it stands.
  auto viaCmd = run({.program = "cmd.exe", .commandLine = "cmd.exe /d /c echo hola& exit 5"});
  ASSERT_TRUE(viaCmd) << viaCmd.error().text;
  EXPECT_EQ(viaCmd->out, "hola\r\n");
  EXPECT_EQ(viaCmd->status.code, 5);
}

TEST(WindowsProcess, StartFailures) {
  auto missing = run({.program = "tv-no-such-program"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, Errc::not_found);
  EXPECT_EQ(missing.error().text, R"(program "tv-no-such-program" not found in PATH)");

  ProcessSpec badDir = child({});
  badDir.dir = "C:\\tv\\no\\such\\folder";
  auto r = run(badDir);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text.rfind("chdir C:\\tv\\no\\such\\folder: ", 0), 0u) << r.error().text;

  Context ended = Context().withCancel();
  ended.cancel();
  auto none = Process::start(child({}), ended);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().code, Errc::cancelled);
}

// A program lying in the current folder or the working folder is never what a bare name runs,
// even when PATH names the current folder ("." or an empty entry).
TEST(WindowsProcess, LookupIgnoresCurrentFolder) {
  test::TempFolder tmp("process");
  const fs::path planted = tmp.path() / "tv-planted.exe";
  fs::copy_file(testChildPath(), planted);

  const auto oldCwd = fs::current_path();
  ProcessSpec launch{.program = "tv-planted", .dir = utf8(tmp.path())};
  auto r = [&] {
    const test::ScopedEnv path("PATH", ".;;" + getEnv("PATH").value_or("") + ";");
    fs::current_path(tmp.path());
    auto done = run(launch);
    fs::current_path(oldCwd);
    return done;
  }();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Errc::not_found);
  // Named with its folder, and without its extension, the same program runs.
  auto named = run({.program = utf8(tmp.path() / "tv-planted"), .args = {"out:planted"}});
  ASSERT_TRUE(named) << named.error().text;
  EXPECT_EQ(named->out, "planted\n");
}

// Reads the first line the child prints: the id of the grandchild it started.
unsigned long grandchildOf(Process& p) {
  std::string got;
  char buf[64];
  while (got.find('\n') == std::string::npos) {
    auto n = p.output().read(buf);
    if (!n || *n == 0) break;
    got.append(buf, *n);
  }
  return std::stoul(got);
}

TEST(WindowsProcess, KillEndsTheWholeTree) {
  auto p = Process::start(child({"spawn", "sleep"}));
  ASSERT_TRUE(p) << p.error().text;
  const unsigned long grandchild = grandchildOf(*p);
  ASSERT_TRUE(stillRunning(grandchild));
  p->kill();
  auto st = p->wait();
  ASSERT_TRUE(st);
  EXPECT_NE(st->code, 0);
  EXPECT_FALSE(p->interrupted());
  if (underWine()) GTEST_SKIP() << "wine's taskkill cannot end a tree (no /T)";
  EXPECT_FALSE(stillRunning(grandchild));
}

TEST(WindowsProcess, DeadlineAndCancelEndTheTree) {
  const auto began = std::chrono::steady_clock::now();
  Context limited = Context().withTimeout(300ms);
  auto r = run(child({"spawn", "sleep"}), limited);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_LT(std::chrono::steady_clock::now() - began, 20s);
  ASSERT_TRUE(r->interrupted);
  EXPECT_EQ(r->interrupted->code, Errc::timeout);
  if (!underWine()) {
    EXPECT_FALSE(stillRunning(std::stoul(r->out)));
  }

  Context ctx = Context().withCancel();
  auto p = Process::start(child({"sleep"}), ctx);
  ASSERT_TRUE(p);
  ctx.cancel();
  ASSERT_TRUE(p->wait());
  ASSERT_TRUE(p->interrupted());
  EXPECT_EQ(p->interrupted()->code, Errc::cancelled);

  // Dropping a running child kills it.
  unsigned long pid = 0;
  {
    auto q = Process::start(child({"sleep"}));
    ASSERT_TRUE(q);
    pid = static_cast<unsigned long>(q->pid());
  }
  EXPECT_FALSE(stillRunning(pid));
}

// Children die with us, however we end: a parent that ends abruptly leaves no child running.
TEST(WindowsProcess, ChildrenEndWithTheirParent) {
  const fs::path parent = testChildPath().parent_path() / L"talvoro-test-parent.exe";
  auto r = run({.program = utf8(parent)});
  ASSERT_TRUE(r) << r.error().text;
  ASSERT_EQ(r->status.code, 3) << r->err;
  EXPECT_FALSE(stillRunning(std::stoul(r->out)));
}

}  // namespace
}  // namespace tv::platform
