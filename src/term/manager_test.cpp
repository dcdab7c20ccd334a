#include "term/manager.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "term/recorder_test.hpp"

namespace tv::term {
namespace {

using namespace std::chrono_literals;

constexpr const char* kBash = "exec bash --norc --noprofile";

TEST(TermManager, ShellEchoesInputAndReportsItsExitAfterTheLastOutput) {
  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("t1", kBash, "/tmp", 80, 24));
  ASSERT_TRUE(m.Write("t1", "echo round-$((40+2)); echo bye; exit 7\r"));
  EXPECT_EQ(rec.waitExit("t1"), 7);
  const std::string out = rec.text("t1");
  EXPECT_NE(out.find("round-42\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bye\r\n"), std::string::npos) << out;
  EXPECT_FALSE(rec.dataAfterExit);
  EXPECT_TRUE(m.waitIdle(5s));
}

TEST(TermManager, SizeIsClampedAtStartAndChangedByResize) {
  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("r", "stty size; read x; stty size", "", 0, 0));
  ASSERT_TRUE(rec.waitText("r", "1 2\r\n"));  // 0 x 0 becomes 2 columns, 1 row
  ASSERT_TRUE(m.Resize("r", 100, 40));
  ASSERT_TRUE(m.Write("r", "\r"));
  ASSERT_TRUE(rec.waitText("r", "40 100\r\n"));
  EXPECT_EQ(rec.waitExit("r"), 0);
}

TEST(TermManager, CharactersSplitAcrossReadsArriveWhole) {
  Recorder rec;
  Manager m(rec);
  // é and € written a byte group at a time, far enough apart to be separate reads and frames.
  ASSERT_TRUE(m.Start("u",
                      "printf '\\303'; sleep 0.3; printf '\\251\\342\\202'; sleep 0.3; "
                      "printf '\\254 done'",
                      "", 80, 24));
  ASSERT_EQ(rec.waitExit("u"), 0);
  std::lock_guard lock(rec.mu);
  std::string all;
  for (const auto& chunk : rec.chunks["u"]) {
    EXPECT_EQ(validUtf8(chunk), chunk) << "a frame ends inside a character";
    all += chunk;
  }
  EXPECT_EQ(all, "\xC3\xA9\xE2\x82\xAC done");
  EXPECT_GE(rec.chunks["u"].size(), 2u) << testing::PrintToString(rec.chunks["u"]);
}

TEST(TermManager, DuplicateAndUnknownIds) {
  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("d", "sleep 30", "", 80, 24));
  auto again = m.Start("d", "true", "", 80, 24);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, "terminal d already running");

  for (auto status : {m.Write("nope", "x"), m.Resize("nope", 80, 24)}) {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "terminal nope is not running");
  }
  m.Close("nope");  // silent

  m.Close("d");
  EXPECT_EQ(rec.waitExit("d"), 1);  // ended by a signal
  ASSERT_TRUE(m.waitIdle(5s));
  auto write = m.Write("d", "x");
  ASSERT_FALSE(write);
  // Once its exit has been reported, the id can be used again.
  {
    std::lock_guard lock(rec.mu);
    rec.exits.clear();
  }
  ASSERT_TRUE(m.Start("d", "exit 4", "", 80, 24));
  EXPECT_EQ(rec.waitExit("d"), 4);
}

TEST(TermManager, ConcurrentStartsOfOneIdLeaveOneSession) {
  // The id is reserved under the lock while the terminal starts outside it.
  Recorder rec;
  Manager m(rec);
  std::atomic<int> started = 0;
  {
    std::vector<std::jthread> starts;
    for (int i = 0; i < 8; ++i)
      starts.emplace_back([&] {
        if (m.Start("same", "sleep 30", "", 80, 24)) ++started;
      });
  }
  EXPECT_EQ(started, 1);
  m.CloseAll();
  EXPECT_EQ(rec.waitExit("same"), 1);
  EXPECT_TRUE(m.waitIdle(5s));
}

TEST(TermManager, CloseAllEndsEverySession) {
  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("a", kBash, "", 80, 24));
  ASSERT_TRUE(m.Start("b", "sleep 60", "", 80, 24));
  // A job in the foreground of the shell goes too.
  ASSERT_TRUE(m.Write("a", "sleep 60\r"));
  std::this_thread::sleep_for(200ms);
  m.CloseAll();
  EXPECT_TRUE(rec.waitExit("a"));
  EXPECT_TRUE(rec.waitExit("b"));
  EXPECT_TRUE(m.waitIdle(5s));
}

TEST(TermManager, FloodPausesWhileThePageIsBehindAndCtrlCStillGetsThrough) {
  const std::filesystem::path mark =
      std::filesystem::temp_directory_path() /
      ("tv-term-int-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::remove(mark);
  Recorder rec;
  rec.unsent = 10u << 20;  // the page is far behind from the start
  Manager m(rec);
  ASSERT_TRUE(m.Start("f", "trap 'touch " + mark.string() + "; exit 5' INT; yes", "", 80, 24));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(rec.text("f").empty()) << "read while the page was behind";

  ASSERT_TRUE(m.Write("f", "\x03"));
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(std::filesystem::exists(mark)) << "Ctrl+C did not reach the program";

  rec.unsent = 0;
  EXPECT_EQ(rec.waitExit("f"), 5);
  // What was left in the terminal while paused is all there is: bounded, not the whole flood.
  EXPECT_LT(rec.text("f").size(), 1u << 20);
  std::filesystem::remove(mark);
}

// A page that acknowledges what its emulator has drawn holds the output to a window ahead of it,
// wider for output on the session's own stream than for events; one that never acknowledges is
// held only by its connection.
TEST(TermManager, OutputStaysWithinTheUnacknowledgedWindowOnceThePageAcknowledges) {
  const Limits limits{.unackedHigh = 256 * 1024, .streamUnackedHigh = 1024 * 1024};
  for (const auto& [unit, window] : {std::pair{AckUnit::utf16, limits.unackedHigh},
                                     std::pair{AckUnit::bytes, limits.streamUnackedHigh}}) {
    SCOPED_TRACE(window);
    Recorder rec;
    rec.unit = unit;
    Manager m(rec, limits);
    ASSERT_TRUE(m.Start("w", "yes", "", 80, 24));
    ASSERT_TRUE(m.Ack("w", 0));  // the page acknowledges: the window applies from now on
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (rec.text("w").size() <= static_cast<std::size_t>(window) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    const std::size_t held = rec.text("w").size();
    EXPECT_GT(held, static_cast<std::size_t>(window));
    EXPECT_LT(held, static_cast<std::size_t>(window) + limits.frameBytes * 2);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(rec.text("w").size(), held) << "read on without an acknowledgement";

    ASSERT_TRUE(m.Ack("w", static_cast<std::int64_t>(held)));
    const auto lifted = std::chrono::steady_clock::now() + 5s;
    while (rec.text("w").size() <= held && std::chrono::steady_clock::now() < lifted)
      std::this_thread::sleep_for(10ms);
    EXPECT_GT(rec.text("w").size(), held) << "the acknowledgement did not lift the pause";
    EXPECT_FALSE(m.Ack("nope", 1));
    m.Close("w");
    EXPECT_TRUE(rec.waitExit("w"));
  }
}

TEST(TermManager, FramesStayWithinTheSizeLimit) {
  Recorder rec;
  Manager m(rec, Limits{.frameDelay = 16ms, .frameBytes = 4096});
  ASSERT_TRUE(m.Start("big", "head -c 200000 /dev/zero | tr '\\0' x", "", 80, 24));
  ASSERT_EQ(rec.waitExit("big"), 0);
  std::lock_guard lock(rec.mu);
  std::size_t total = 0;
  for (const auto& c : rec.chunks["big"]) {
    EXPECT_LE(c.size(), 4096u);
    total += c.size();
  }
  EXPECT_EQ(total, 200000u);
}

}  // namespace
}  // namespace tv::term
