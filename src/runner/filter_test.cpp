/*
 * Runs Filter, ProbeVersions and Detach with real POSIX shell commands under WindowsEnv. The
 * Filter tests check byte-exact output, error text and cancellation. The probe tests check the
 * first-line rule, parallel running by elapsed time, and the shared deadline. The Detach tests
 * check the start folder, the failure for a missing folder, and that the started program's parent
 * is not the test process, as read from /proc.
 */
#include "runner/filter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace tv::runner {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(Filter, ReturnsTheOutputByteForByte) {
  // The printf '\r\n' comes back untouched: Filter does not normalise line ends, unlike the
  // runner's events.
  auto out = Filter({}, WindowsEnv, "", "tr a-z A-Z; printf '\\r\\n'", "abc\nde\n");
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(*out, "ABC\nDE\n\r\n");
}

TEST(Filter, FailuresReportStandardErrorTrimmed) {
  // The command consumes its input, then writes padded text to standard error and exits 1. The
  // error text comes back trimmed.
  auto out =
      Filter({}, WindowsEnv, "", "cat >/dev/null; echo '  bad syntax at 3:1  ' >&2; exit 1", "x");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().text, "bad syntax at 3:1");

  // The standard output "partial" is ignored. With standard error empty, the status text becomes
  // the error.
  auto silent = Filter({}, WindowsEnv, "", "echo partial; exit 2", "");
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error().text, "exit status 2");

  // A context cancelled before the call gives a failure carrying Errc::cancelled.
  Context cancelled = Context().withCancel();
  cancelled.cancel();
  auto stopped = Filter(cancelled, WindowsEnv, "", "cat", "x");
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().is(Errc::cancelled));
}

TEST(Filter, ProbesRunTogether) {
  // go keeps its trimmed first line. java writes only to standard error and is still found. php
  // names a missing tool and bash exits 1, so both give "not found". The empty json command is
  // skipped and has no entry in the result.
  const std::map<std::string, std::string> commands{
      {"go", "printf '  go version go1.22 linux/amd64  \\nsecond line\\n'"},
      {"java", "echo 'openjdk version \"21\"' >&2; echo 'more' >&2"},  // "java -version" style
      {"php", "tv-no-such-tool --version"},
      {"bash", "echo 5.2; exit 1"},
      {"slow", "sleep 1; echo slow 1"},
      {"json", ""},
  };
  const auto begun = std::chrono::steady_clock::now();
  const auto versions = ProbeVersions(Context().withTimeout(10s), WindowsEnv, commands);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 1900ms);  // not one after the other
  const std::map<std::string, std::string> want{{"go", "go version go1.22 linux/amd64"},
                                                {"java", "openjdk version \"21\""},
                                                {"php", "not found"},
                                                {"bash", "not found"},
                                                {"slow", "slow 1"}};
  EXPECT_EQ(versions, want);
}

TEST(Filter, ProbesShareOneDeadline) {
  // A 300 ms deadline ends the 30-second sleep, so the probe reports "not found" rather than
  // waiting.
  const auto versions =
      ProbeVersions(Context().withTimeout(300ms), WindowsEnv, {{"a", "sleep 30; echo never"}});
  EXPECT_EQ(versions.at("a"), "not found");
}

TEST(Filter, DetachStartsInTheFolder) {
  const fs::path dir = fs::temp_directory_path() / "tv-runner-detach";
  fs::create_directories(dir);
  // Detach returns before the program runs, so the loop polls where.txt for up to about 2 seconds
  // until pwd has written the folder.
  ASSERT_TRUE(Detach(WindowsEnv, dir.string(), "pwd > where.txt"));
  std::string where;
  for (int i = 0; i < 200 && where.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(dir / "where.txt");
    std::getline(in, where);
  }
  EXPECT_EQ(where, dir.string());
  fs::remove_all(dir);
  // Once the folder is gone, the start itself fails, which is the one failure Detach reports.
  EXPECT_FALSE(Detach(WindowsEnv, (dir / "gone").string(), "true"));
}

// The program is the user's: the call returns at once, and the program is no child of ours
// that we would have to reap, or that would end with us.
TEST(Filter, DetachedProgramIsNotOurs) {
  const fs::path dir = fs::temp_directory_path() / "tv-runner-detached";
  fs::create_directories(dir);
  const auto started = std::chrono::steady_clock::now();
  // $$ is the shell's pid. exec sleep keeps that pid alive for 3 seconds, long enough to read its
  // parent.
  ASSERT_TRUE(Detach(WindowsEnv, dir.string(), "echo $$ > pid.txt; exec sleep 3"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  long pid = 0;
  for (int i = 0; i < 200 && pid == 0; ++i) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(dir / "pid.txt");
    in >> pid;
  }
  ASSERT_GT(pid, 0);
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name in /proc/pid/stat sits in parentheses and may hold spaces, so parsing starts
  // two characters after the last ')'. The state and the parent pid follow there.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string state;
  long parent = 0;
  fields >> state >> parent;
  // The target of /proc/self is this test process's own pid.
  EXPECT_NE(parent, std::stol(fs::read_symlink("/proc/self").string())) << line;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tv::runner
