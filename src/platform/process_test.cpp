#include "platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "testing/scoped_env.hpp"
#include "testing/temp_folder.hpp"

namespace tv::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

ProcessSpec sh(std::string script) {
  ProcessSpec s;
  s.program = "sh";
  s.args = {"-c", std::move(script)};
  return s;
}

// Whether some process of the group is still alive, waiting a moment for a kill to land.
// Zombies count as gone: the killed grandchildren are no longer ours to reap.
bool groupAlive(long pgid) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    bool alive = false;
    for (const auto& e : fs::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(e.path() / "stat");
      std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto close = stat.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      long ppid = 0, pgrp = 0;
      std::istringstream(stat.substr(close + 1)) >> state >> ppid >> pgrp;
      if (pgrp == pgid && state != 'Z') alive = true;
    }
    if (!alive) return false;
    if (std::chrono::steady_clock::now() > until) return true;
    std::this_thread::sleep_for(20ms);
  }
}

TEST(Process, RunCollectsStreams) {
  struct Case {
    const char* name;
    ProcessSpec launch;
    std::string input;
    std::string out, err;
    int code;
  };
  ProcessSpec merged = sh("echo one; echo two >&2; echo three");
  merged.err = Stdio::merge;
  ProcessSpec fed = sh("cat; echo done >&2");
  fed.in = Stdio::pipe;
  ProcessSpec env = sh("printf %s \"$TV_A,$TV_B\"");
  env.env = {"TV_A=first", "TV_B=x", "TV_A=second"};
  ProcessSpec dir = sh("pwd");
  dir.dir = "/usr";
  const std::string big(3 << 20, 'x');  // more than any pipe buffer, in both directions

  const Case cases[] = {
      {"separate", sh("echo out; echo err >&2; exit 3"), "", "out\n", "err\n", 3},
      {"merged", merged, "", "one\ntwo\nthree\n", "", 0},
      {"input", fed, big, big, "done\n", 0},
      {"later entry wins", env, "", "second,x", "", 0},
      {"working folder", dir, "", "/usr\n", "", 0},
  };
  for (const auto& c : cases) {
    auto r = run(c.launch, {}, c.input);
    ASSERT_TRUE(r) << c.name << ": " << r.error().text;
    EXPECT_EQ(r->out, c.out) << c.name;
    EXPECT_EQ(r->err, c.err) << c.name;
    EXPECT_EQ(r->status.code, c.code) << c.name;
    EXPECT_FALSE(r->interrupted) << c.name;
  }
  EXPECT_EQ(run(sh("exit 3"))->status.text(), "exit status 3");
}

TEST(Process, StartFailures) {
  auto missing = run({.program = "tv-no-such-program"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, Errc::not_found);
  EXPECT_EQ(missing.error().text, R"(program "tv-no-such-program" not found in PATH)");

  ProcessSpec badDir = sh("true");
  badDir.dir = "/tv/no/such/folder";
  auto r = run(badDir);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Errc::not_found);
  EXPECT_EQ(r.error().text.rfind("chdir /tv/no/such/folder: ", 0), 0u) << r.error().text;

  Context ended = Context().withCancel();
  ended.cancel();
  auto none = Process::start(sh("true"), ended);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().code, Errc::cancelled);
}

// A program lying in the current folder or the working folder is never what a bare name runs,
// even when PATH names the current folder ("." or an empty entry).
TEST(Process, LookupIgnoresCurrentFolder) {
  test::TempFolder tmp("process");
  const fs::path planted = tmp / "tv-planted";
  std::ofstream(planted) << "#!/bin/sh\necho planted\n";
  fs::permissions(planted, fs::perms::owner_all);

  const auto oldCwd = fs::current_path();
  ProcessSpec launch{.program = "tv-planted", .dir = tmp.path().string()};
  auto r = [&] {
    const test::ScopedEnv path("PATH", ".::" + std::string(std::getenv("PATH")) + ":");
    fs::current_path(tmp.path());
    auto done = run(launch);
    fs::current_path(oldCwd);
    return done;
  }();

  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Errc::not_found);
  // Named with its folder, the same program runs.
  EXPECT_EQ(run({.program = planted.string()})->out, "planted\n");
}

// The child gets its three streams and nothing else, an empty signal mask and default
// dispositions, whatever this process has blocked, ignored or left open.
TEST(Process, ChildStartsClean) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec on purpose
  ASSERT_GE(leaked, 0);
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &block, &old);
  auto p = Process::start({.program = "cat", .in = Stdio::pipe});
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(leaked);
  ASSERT_TRUE(p) << p.error().text;
  // Once cat echoes a line it has finished starting (the loader's descriptors are closed).
  ASSERT_TRUE(p->input().write("x\n"));
  char echo[2];
  ASSERT_EQ(p->output().read(echo), 2u);

  const fs::path proc = "/proc/" + std::to_string(p->pid());
  std::set<std::string> fds;
  for (const auto& e : fs::directory_iterator(proc / "fd"))
    fds.insert(e.path().filename().string());
  EXPECT_EQ(fds, (std::set<std::string>{"0", "1", "2"}));

  std::ifstream status(proc / "status");
  std::map<std::string, std::uint64_t> masks;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:"))
      masks[line.substr(0, 6)] = std::stoull(line.substr(7), nullptr, 16);
  }
  EXPECT_EQ(masks["SigBlk"], 0u);
  // Signals 1-31; glibc's spawn leaves its two internal signals (32, 33) ignored.
  EXPECT_EQ(masks["SigIgn"] & 0x7fffffffu, 0u);
}

// A run cut off by its time limit leaves nothing behind: not the child, not the grandchildren
// it started in the background.
TEST(Process, DeadlineKillsTheWholeTree) {
  const auto began = std::chrono::steady_clock::now();
  Context limited = Context().withTimeout(300ms);
  auto r = run(sh("sleep 300 & sleep 300 & echo $$; wait"), limited);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
  ASSERT_TRUE(r->interrupted);
  EXPECT_EQ(r->interrupted->code, Errc::timeout);
  EXPECT_EQ(r->status.text(), "signal: killed");
  const long pgid = std::stol(r->out);
  EXPECT_FALSE(groupAlive(pgid));
}

TEST(Process, StreamingAndKill) {
  ProcessSpec echo = sh("while read line; do echo \"got $line\"; done; exit 4");
  echo.in = Stdio::pipe;
  auto p = Process::start(echo);
  ASSERT_TRUE(p) << p.error().text;
  std::string seen;
  std::thread reader([&, out = std::move(p->output())]() mutable {
    char buf[256];
    while (auto n = out.read(buf)) {
      if (*n == 0) break;
      seen.append(buf, *n);
    }
  });
  ASSERT_TRUE(p->input().write("a\nb\n"));
  p->input().close();
  auto st = p->wait();
  reader.join();
  ASSERT_TRUE(st);
  EXPECT_EQ(st->code, 4);
  EXPECT_EQ(seen, "got a\ngot b\n");
  EXPECT_EQ(p->wait()->code, 4);  // waiting again gives the same answer

  auto sleeper = Process::start(sh("sleep 300 & echo started; exec sleep 300"));
  ASSERT_TRUE(sleeper);
  char started[8];
  ASSERT_TRUE(sleeper->output().read(started));  // the background child exists by now
  const long pgid = sleeper->pid();
  sleeper->kill();
  EXPECT_EQ(sleeper->wait()->signal, SIGKILL);
  EXPECT_FALSE(sleeper->interrupted());
  EXPECT_FALSE(groupAlive(pgid));
}

TEST(Process, CancelAndDestroy) {
  Context ctx = Context().withCancel();
  auto p = Process::start(sh("exec sleep 300"), ctx);
  ASSERT_TRUE(p);
  ctx.cancel();
  EXPECT_EQ(p->wait()->signal, SIGKILL);
  ASSERT_TRUE(p->interrupted());
  EXPECT_EQ(p->interrupted()->code, Errc::cancelled);

  // Dropping a running child kills and reaps it.
  long pid = 0;
  {
    auto q = Process::start(sh("exec sleep 300"));
    ASSERT_TRUE(q);
    pid = q->pid();
  }
  EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
}

}  // namespace
}  // namespace tv::platform
