// The runner's Windows command lines run for real: cmd.exe for the host, and the stand-in
// wsl.exe (the platform tests' child program under that name) for a distribution.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "env/wslpath.hpp"
#include "runner/filter.hpp"
#include "runner/run_events_test.hpp"
#include "runner/runner.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_folder.hpp"

namespace tv::runner {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
// The Ubuntu distribution: its commands go through the wsl.exe that the fixture's PATH finds
// first.
const Env ubuntu{"wsl", "Ubuntu"};

// path_ puts the build folder's wsl-standin directory first on PATH while the fixture exists, so
// wsl.exe resolves there. dir_ is a temporary folder for the test.
class WindowsRunner : public ::testing::Test {
 protected:
  // scripts/windows/test.sh runs each test from the build folder, where the build put it.
  tv::test::ScopedEnv path_{"PATH",
                            tv::test::pathWithFirst((fs::current_path() / "wsl-standin").string())};
  tv::test::TempFolder dir_;
};

TEST_F(WindowsRunner, EventsOfOneRun) {
  Runner r;
  Events ev;
  // cmd.exe syntax: & separates the commands and exit /b 3 sets the exit code.
  const std::string line = "echo a& echo oops>&2& exit /b 3";
  ASSERT_TRUE(r.Start(WindowsEnv, dir_.path().string(), line, ev.sink()));
  const auto all = ev.waitExits(1);
  ASSERT_GE(all.size(), 2u);
  // Host runs are labelled "[Windows] ".
  EXPECT_EQ(all.front(), (Event{"info", "[Windows] " + line + "\n", 0, 0}));
  EXPECT_EQ(all.back().stream, "exit");
  EXPECT_EQ(all.back().exitCode, 3);
  EXPECT_EQ(ev.text("stdout"), "a\n");  // cmd.exe's CRLF comes out as LF
  EXPECT_EQ(ev.text("stderr"), "oops\n");
}

TEST_F(WindowsRunner, RunsInTheFolderAndInWSL) {
  Runner r;
  Events ev;
  ASSERT_TRUE(r.Start(WindowsEnv, dir_.path().string(), "cd", ev.sink()));
  ev.waitExits(1);
  // The program found as wsl.exe is expected to print its working folder, which is the folder in
  // the Linux form that env::ToEnvPath gives, and then HOME.
  ASSERT_TRUE(r.Start(ubuntu, dir_.path().string(), "cwd env:HOME", ev.sink()));
  const auto all = ev.waitExits(2);
  EXPECT_EQ(ev.text("stdout"), dir_.path().string() + "\n" +
                                   env::ToEnvPath(ubuntu, dir_.path().string()) + "\n/home/ana\n");
  EXPECT_EQ(all.back().exitCode, 0);
  // Counting four back from the end assumes that the WSL run sent exactly two stdout chunks
  // between its info and its exit.
  EXPECT_TRUE(all[all.size() - 4].data.starts_with("[WSL: Ubuntu] cwd env:HOME"))
      << all[all.size() - 4].data;

  // The missing-folder failure also applies to host runs.
  auto missing = r.Start(WindowsEnv, (dir_.path() / "missing").string(), "cd", ev.sink());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text.find("missing"), std::string::npos) << missing.error().text;
}

TEST_F(WindowsRunner, FiltersProbesAndDetachedPrograms) {
  // wine's own filters (findstr, sort) do not read a pipe; the child's "cat" does.
  for (const Env& env : {WindowsEnv, ubuntu}) {
    // Both branches end in the same cat, which reads the pipe, so each environment must return the
    // input unchanged.
    const std::string line = env.isWSL() ? "cat" : "wsl.exe -d Ubuntu --exec tv-child cat";
    auto kept = Filter({}, env, "", line, "a\r\nb\n\r\n");
    ASSERT_TRUE(kept) << kept.error().text;
    EXPECT_EQ(*kept, "a\r\nb\n\r\n");  // byte for byte: the line ends stay
  }
  // cmd's echo keeps the padding spaces before >&2. Filter trims them from the error text.
  auto failed = Filter({}, WindowsEnv, "", "echo   bad syntax at 3:1  >&2& exit /b 1", "");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "bad syntax at 3:1");

  // For go only the first line survives. bash prints but exits 1, so its output is discarded as
  // "not found".
  const auto versions = ProbeVersions(Context().withTimeout(20s), WindowsEnv,
                                      {{"go", "echo go version go1.22 windows/amd64& echo more"},
                                       {"php", "tv-no-such-tool --version"},
                                       {"bash", "echo 5.2& exit /b 1"}});
  const std::map<std::string, std::string> want{
      {"go", "go version go1.22 windows/amd64"}, {"php", "not found"}, {"bash", "not found"}};
  EXPECT_EQ(versions, want);
  // Through WSL, "out:go1.22" is a command of the program found as wsl.exe and is expected to
  // print go1.22.
  EXPECT_EQ(ProbeVersions(Context().withTimeout(20s), ubuntu, {{"go", "out:go1.22"}}),
            (std::map<std::string, std::string>{{"go", "go1.22"}}));

  // In cmd, cd with no argument prints the current folder, which shows where the detached line
  // started.
  ASSERT_TRUE(Detach(WindowsEnv, dir_.path().string(), "cd > where.txt"));
  std::string where;
  for (int i = 0; i < 500 && where.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(dir_.path() / "where.txt");
    std::getline(in, where);
  }
  // cmd writes CR LF, and getline leaves the CR on the line.
  if (!where.empty() && where.back() == '\r') where.pop_back();
  EXPECT_EQ(where, dir_.path().string());
}

}  // namespace
}  // namespace tv::runner
