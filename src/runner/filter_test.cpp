#include "runner/filter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace tv::runner {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(Filter, ReturnsTheOutputByteForByte) {
  auto out = Filter({}, WindowsEnv, "", "tr a-z A-Z; printf '\\r\\n'", "abc\nde\n");
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(*out, "ABC\nDE\n\r\n");
}

TEST(Filter, FailuresReportStandardErrorTrimmed) {
  auto out =
      Filter({}, WindowsEnv, "", "cat >/dev/null; echo '  bad syntax at 3:1  ' >&2; exit 1", "x");
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().text, "bad syntax at 3:1");

  auto silent = Filter({}, WindowsEnv, "", "echo partial; exit 2", "");
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error().text, "exit status 2");

  Context cancelled = Context().withCancel();
  cancelled.cancel();
  auto stopped = Filter(cancelled, WindowsEnv, "", "cat", "x");
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().is(Errc::cancelled));
}

TEST(Filter, ProbesRunTogether) {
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
  const auto versions =
      ProbeVersions(Context().withTimeout(300ms), WindowsEnv, {{"a", "sleep 30; echo never"}});
  EXPECT_EQ(versions.at("a"), "not found");
}

TEST(Filter, DetachStartsInTheFolder) {
  const fs::path dir = fs::temp_directory_path() / "tv-runner-detach";
  fs::create_directories(dir);
  TaskGroup tasks;
  ASSERT_TRUE(Detach(tasks, Context(), WindowsEnv, dir.string(), "pwd > where.txt"));
  std::string where;
  for (int i = 0; i < 200 && where.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(dir / "where.txt");
    std::getline(in, where);
  }
  EXPECT_EQ(where, dir.string());
  fs::remove_all(dir);
  EXPECT_FALSE(Detach(tasks, Context(), WindowsEnv, (dir / "gone").string(), "true"));
}

TEST(Filter, DetachedProgramEndsWithItsContext) {
  // Its reaper belongs to a task group that shutdown joins, so the program must not outlive
  // the context that shutdown ends.
  TaskGroup tasks;
  const Context app = Context().withCancel();
  ASSERT_TRUE(Detach(tasks, app, WindowsEnv, "", "sleep 30"));
  EXPECT_FALSE(tasks.wait(100ms));
  app.cancel();
  EXPECT_TRUE(tasks.wait(5s));
}

}  // namespace
}  // namespace tv::runner
