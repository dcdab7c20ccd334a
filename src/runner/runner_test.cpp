/*
 * Drives Runner with real shell commands and checks, through the shared Events collector, the
 * events it emits. The tests cover event order and content, CR LF removal, the working folder and
 * the WSL launch, replacing a live run, ending a whole process tree on Stop, start failures,
 * racing starts, and Close. Each test uses the RunnerTest fixture, which puts the test data's bin
 * folder first on PATH once per process and gives each test its own temporary folder. Whether a
 * process is still alive is read from /proc.
 */
#include "runner/runner.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "runner/run_events_test.hpp"

namespace tv::runner {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A static initialiser runs once per process, so PATH gains the prefix only once however many
    // tests run.
    static bool pathSet = [] {
      const std::string path = std::string(TALVORO_ENV_TESTDATA "/bin:") + std::getenv("PATH");
      ::setenv("PATH", path.c_str(), 1);
      return true;
    }();
    (void)pathSet;
    // The random seed and the test name keep folders apart between tests, and between runs with
    // different seeds.
    dir = fs::temp_directory_path() /
          ("tv-runner-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// True while a process of that id exists and is not a zombie.
bool alive(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  std::string line;
  std::getline(stat, line);
  // The last ')' ends the command name. The state letter follows one space after it, and 'Z' marks
  // a zombie. A missing stat file means the process is gone.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST_F(RunnerTest, EventsOfOneRun) {
  Runner r;
  Events ev;
  // The CR LF pairs check that pump drops each CR before an LF, and exit 3 checks the reported
  // code.
  const std::string line = R"(printf 'a\r\nb\r\n'; echo oops >&2; exit 3)";
  ASSERT_TRUE(r.Start(WindowsEnv, dir.string(), line, ev.sink()));
  const auto all = ev.waitExits(1);
  ASSERT_GE(all.size(), 2u);
  // The info event comes first, labelled with env::Label and holding the line plus "\n". The exit
  // event comes last.
  EXPECT_EQ(all.front(), (Event{"info", "[Linux] " + line + "\n", 0, 0}));
  EXPECT_EQ(all.back().stream, "exit");
  EXPECT_EQ(all.back().exitCode, 3);
  EXPECT_GE(all.back().millis, 0);
  EXPECT_EQ(ev.text("stdout"), "a\nb\n");
  EXPECT_EQ(ev.text("stderr"), "oops\n");
  // The JSON field names and their order follow Event::jsonFields.
  EXPECT_EQ(boost::json::serialize(json::encode(Event{"exit", "", 3, 12})),
            R"({"stream":"exit","data":"","exitCode":3,"millis":12})");
}

TEST_F(RunnerTest, RunsInTheFolderAndInWSL) {
  Runner r;
  Events ev;
  ASSERT_TRUE(r.Start(WindowsEnv, dir.string(), "pwd", ev.sink()));
  ev.waitExits(1);
  // Started only after the first run's exit. $0 and $HOME show the WSL run's shell and home, and
  // pwd shows it ran in the same folder.
  ASSERT_TRUE(r.Start(Env{"wsl", "Ubuntu"}, dir.string(), "echo \"$0 $HOME\"; pwd", ev.sink()));
  const auto all = ev.waitExits(2);
  EXPECT_EQ(ev.text("stdout"), dir.string() + "\nbash /home/ana\n" + dir.string() + "\n");
  EXPECT_EQ(all[all.size() - 1].exitCode, 0);
  bool wslInfo = false;
  for (const auto& e : all)
    wslInfo |= e.stream == "info" && e.data.starts_with("[WSL: Ubuntu] ");
  EXPECT_TRUE(wslInfo);
}

TEST_F(RunnerTest, ANewRunEndsTheOldOneFirst) {
  Runner r;
  Events ev;
  // exec replaces the shell with sleep, so the first run stays alive until it is cancelled.
  ASSERT_TRUE(r.Start(WindowsEnv, "", "echo started; exec sleep 30", ev.sink()));
  // Wait until the first run is really running before replacing it.
  for (int i = 0; i < 200 && ev.text("stdout").empty(); ++i)
    std::this_thread::sleep_for(10ms);
  const auto begun = std::chrono::steady_clock::now();
  // Start cancels the first run and waits up to kStopWait for its exit before it launches.
  // Finishing in under 3 s shows the cancel ended it rather than the wait timing out.
  ASSERT_TRUE(r.Start(WindowsEnv, "", "echo second", ev.sink()));
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 3s);
  const auto all = ev.waitExits(2);
  std::vector<std::string> order;
  for (const auto& e : all)
    if (e.stream != "stdout") order.push_back(e.stream);
  // stdout is left out because its chunk count can vary. The old run's exit comes before the new
  // run's info, since Start waits for that exit before sending anything.
  EXPECT_EQ(order, (std::vector<std::string>{"info", "exit", "info", "exit"}));
  EXPECT_EQ(all[1].data, "started\n");
  EXPECT_EQ(all.back().exitCode, 0);
}

TEST_F(RunnerTest, StopEndsTheWholeTree) {
  Runner r;
  Events ev;
  // With nothing running, Stop returns false and no event is emitted.
  EXPECT_FALSE(r.Stop());
  EXPECT_TRUE(ev.all.empty());
  // Two grandchildren in the background, each printing its id; the shell waits for them.
  ASSERT_TRUE(
      r.Start(WindowsEnv, "", "sleep 300 & echo $!; sh -c 'sleep 300' & echo $!; wait", ev.sink()));
  std::vector<long> pids;
  // Polls for up to about 3 seconds, re-reading all of stdout each time, since the two pids may
  // arrive in separate chunks.
  for (int i = 0; i < 300 && pids.size() < 2; ++i) {
    std::this_thread::sleep_for(10ms);
    std::istringstream in(ev.text("stdout"));
    pids.clear();
    for (long p; in >> p;)
      pids.push_back(p);
  }
  ASSERT_EQ(pids.size(), 2u);
  for (long p : pids)
    EXPECT_TRUE(alive(p));
  EXPECT_TRUE(r.Stop());
  const auto all = ev.waitExits(1);
  EXPECT_EQ(all.back().exitCode, -1);  // ended by a signal
  for (long p : pids) {
    // A killed process may linger for a moment, so each pid gets up to one second to vanish.
    for (int i = 0; i < 100 && alive(p); ++i)
      std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(alive(p)) << "process " << p << " survived the stop";
  }
}

TEST_F(RunnerTest, StartFailureSendsNoExit) {
  Runner r;
  Events ev;
  // A missing folder makes the launch fail, and the error text names that path.
  auto s = r.Start(WindowsEnv, (dir / "missing").string(), "true", ev.sink());
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().text.find("missing"), std::string::npos) << s.error().text;
  // The short pause lets any stray event arrive. Only the info event is expected, since it goes
  // out before the launch and no exit follows a failed start.
  std::this_thread::sleep_for(50ms);
  {
    // Released before Stop: Start takes the runner's lock, then the sink's.
    std::lock_guard lock(ev.mu);
    ASSERT_EQ(ev.all.size(), 1u);
    EXPECT_EQ(ev.all[0].stream, "info");
  }
  // A failed start never set cur_, so Stop finds nothing to end.
  EXPECT_FALSE(r.Stop());
}

TEST_F(RunnerTest, SimultaneousStartsLeaveNothingUntracked) {
  Events ev;
  {
    Runner r;
    std::vector<std::jthread> starters;
    // Four threads start at once. Each Start holds the runner's lock from the stop of the previous
    // run through the launch, so only the last run is left as current.
    for (int i = 0; i < 4; ++i)
      starters.emplace_back(
          [&] { EXPECT_TRUE(r.Start(WindowsEnv, "", "exec sleep 30", ev.sink())); });
    // Clearing the vector joins the starter threads.
    starters.clear();
    // Each start stopped the one before it; one Stop reaches the last.
    EXPECT_TRUE(r.Stop());
    // Four exits in all: three from runs that were replaced, and one from this Stop.
    ev.waitExits(4);
  }
  // Counted again after the Runner is destroyed and its task group has joined: still exactly four,
  // so no run sent a second exit.
  EXPECT_EQ(ev.exits(), 4);
}

TEST_F(RunnerTest, ClosedRunnerRefusesStarts) {
  Runner r;
  Events ev;
  ASSERT_TRUE(r.Start(WindowsEnv, "", "exec sleep 30", ev.sink()));
  // Close ends the running sleep, whose exit code is -1, and marks the runner closed.
  r.Close();
  EXPECT_EQ(ev.waitExits(1).back().exitCode, -1);
  // After Close, every Start is refused.
  EXPECT_FALSE(r.Start(WindowsEnv, "", "true", ev.sink()));
}

}  // namespace
}  // namespace tv::runner
