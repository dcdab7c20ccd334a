// The pseudo console as wine provides it: wine passes on only what a program writes to the
// console itself (CONOUT$), not what it writes through its standard handles, and sends no
// keyboard input to a program that does not read the console, refuses a resize once the program
// has ended and reports a killed program's exit code as 0; so these tests print through CONOUT$
// and leave typed input, resizing and the killed program's code untested here.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/pty.hpp"
#include "platform/test_child_win32.hpp"

namespace tv::platform {
namespace {

using namespace std::chrono_literals;

ProcessSpec console(const std::string& actions) {
  const std::string exe = utf8(testChildPath());
  return {.program = exe, .commandLine = "\"" + exe + "\" " + actions};
}

// What the console shows until `want` appears or ten seconds pass.
std::string readUntil(PseudoTerminal& t, const std::string& want) {
  std::string all;
  char buf[4096];
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (all.find(want) == std::string::npos && std::chrono::steady_clock::now() < until) {
    auto n = t.read(buf, 500ms);
    if (!n) {
      if (n.error().is(Errc::timeout)) continue;
      break;
    }
    if (*n == 0) break;
    all.append(buf, *n);
  }
  return all;
}

TEST(WindowsPseudoConsole, ShowsWhatTheProgramWritesAndEndsWithIt) {
  auto t = PseudoTerminal::start(console("conout:hola-consola conout:\u00f1 exit:7"), {100, 30});
  ASSERT_TRUE(t) << t.error().text;
  const std::string shown = readUntil(*t, "\u00f1");
  EXPECT_NE(shown.find("hola-consola"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\u00f1"), std::string::npos) << "UTF-8 out of the console";
  auto code = t->wait();
  ASSERT_TRUE(code) << code.error().text;
  EXPECT_EQ(*code, 7);
  // Once the console is closed its output ends instead of waiting forever.
  t->closeConsole();
  char buf[256];
  for (int i = 0; i < 100; ++i) {
    auto n = t->read(buf, 100ms);
    if (n && *n == 0) return;
    if (!n && !n.error().is(Errc::timeout)) return;
  }
  ADD_FAILURE() << "the output did not end after the console closed";
}

TEST(WindowsPseudoConsole, KillEndsAProgramThatWaits) {
  auto t = PseudoTerminal::start(console("conout:ready sleep"), {80, 24});
  ASSERT_TRUE(t) << t.error().text;
  ASSERT_NE(readUntil(*t, "ready").find("ready"), std::string::npos);
  const auto began = std::chrono::steady_clock::now();
  t->kill();
  ASSERT_TRUE(t->wait());
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
}

TEST(WindowsPseudoConsole, MissingProgramFailsToStart) {
  auto t = PseudoTerminal::start(
      {.program = "tv-no-such-program", .commandLine = "tv-no-such-program.exe"}, {80, 24});
  EXPECT_FALSE(t);
}

}  // namespace
}  // namespace tv::platform
