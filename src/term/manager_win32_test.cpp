// Terminal sessions on the Windows pseudo console, under wine: the tests' child program writes
// to the console itself (wine passes on nothing else), so what is checked here is the session's
// life: the command line started as given, its output arriving whole, its exit reported after
// its last output, and closing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/text.hpp"
#include "platform/path_text.hpp"
#include "term/manager.hpp"
#include "term/recorder_test.hpp"

namespace tv::term {
namespace {

using namespace std::chrono_literals;

// scripts/windows/test.sh runs each test from the build folder.
std::string child(const std::string& actions) {
  const auto exe = std::filesystem::current_path() / "src" / "platform" / "talvoro-test-child.exe";
  return "\"" + platform::utf8Text(exe) + "\" " + actions;
}

TEST(WindowsTerminal, ConsoleOutputThenTheExit) {
  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("t1", child("conout:round-42 conout:\u00e9\u20ac exit:7"), "", 80, 24));
  EXPECT_EQ(rec.waitExit("t1"), 7);
  const std::string out = rec.text("t1");
  EXPECT_NE(out.find("round-42"), std::string::npos) << out;
  EXPECT_NE(out.find("\u00e9\u20ac"), std::string::npos) << out;
  EXPECT_EQ(validUtf8(out), out);
  EXPECT_FALSE(rec.dataAfterExit);
  EXPECT_TRUE(m.waitIdle(5s));
}

TEST(WindowsTerminal, DuplicatesUnknownIdsAndClosing) {
  Recorder rec;
  Manager m(rec);
  ASSERT_TRUE(m.Start("d", child("conout:up sleep"), "", 80, 24));
  ASSERT_TRUE(rec.waitText("d", "up"));
  auto again = m.Start("d", child("exit:0"), "", 80, 24);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, "terminal d already running");
  ASSERT_FALSE(m.Write("nope", "x"));

  auto bad = m.Start("x", "tv-no-such-program", "", 80, 24);
  EXPECT_FALSE(bad);

  ASSERT_TRUE(m.Start("e", child("sleep"), "", 80, 24));
  m.Close("d");
  EXPECT_TRUE(rec.waitExit("d").has_value());
  m.CloseAll();
  EXPECT_TRUE(rec.waitExit("e").has_value());
  EXPECT_TRUE(m.waitIdle(5s));
}

}  // namespace
}  // namespace tv::term
