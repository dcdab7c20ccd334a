/*
 * Tests the pseudo terminal through its public calls: the size rule, a shell that checks it owns a
 * controlling terminal and reads its size, typing and resizing while a shell waits, and a start
 * that fails. Each terminal test starts sh with a script, reads in a loop and looks for lines
 * ending in "\r\n", since the terminal hands each printed newline back as a carriage return and a
 * line feed.
 */
#include "platform/pty.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tv::platform {
namespace {

using namespace std::chrono_literals;

ProcessSpec sh(std::string script) {
  ProcessSpec s;
  s.program = "sh";
  s.args = {"-c", std::move(script)};
  return s;
}

// Everything the program prints until its output ends.
std::string drain(PseudoTerminal& t) {
  std::string all;
  char buf[4096];
  // Stops at the first failed read, including a timeout after 5 seconds of silence, or at 0 once
  // the output has ended.
  for (;;) {
    auto n = t.read(buf, 5000ms);
    if (!n || *n == 0) return all;
    all.append(buf, *n);
  }
}

TEST(PseudoTerminal, SizeRule) {
  struct Case {
    long long columns, rows;
    TerminalSize want;
  };
  // Values below the floor rise to 2 columns and 1 row, so 1x1 becomes 2x1; values above 32767
  // fall to 32767.
  for (const Case& c : {Case{0, 0, {2, 1}}, Case{-3, -1, {2, 1}}, Case{1, 1, {2, 1}},
                        Case{120, 40, {120, 40}}, Case{100000, 70000, {32767, 32767}}}) {
    EXPECT_EQ(terminalSize(c.columns, c.rows), c.want) << c.columns << "x" << c.rows;
  }
}

TEST(PseudoTerminal, ProgramRunsOnItsOwnControllingTerminal) {
  // /dev/tty opens only for a process with a controlling terminal; stty reads the size.
  auto t = PseudoTerminal::start(
      sh("exec 3</dev/tty && echo ctty; test -t 1 && echo tty-out; stty size; exit 3"), {100, 30});
  ASSERT_TRUE(t) << t.error().text;
  const std::string out = drain(*t);
  EXPECT_NE(out.find("ctty\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("tty-out\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("30 100\r\n"), std::string::npos) << out;
  EXPECT_EQ(t->wait(), 3);
}

TEST(PseudoTerminal, InputResizeAndKill) {
  // The sleep keeps the program alive after it prints, so the quiet read and the kill later act on
  // a running program.
  auto t = PseudoTerminal::start(sh("read line; echo got:$line; stty size; sleep 60"), {80, 24});
  ASSERT_TRUE(t) << t.error().text;
  ASSERT_TRUE(t->resize({132, 50}));
  // The carriage return plays the Enter key; the terminal turns it into the newline that read
  // waits for.
  ASSERT_TRUE(t->write("hello\r"));
  std::string out;
  char buf[4096];
  const auto until = std::chrono::steady_clock::now() + 10s;
  // Output can arrive in pieces, so this keeps reading in short waits until the new size shows up
  // or 10 seconds pass.
  while (out.find("50 132") == std::string::npos && std::chrono::steady_clock::now() < until) {
    if (auto n = t->read(buf, 100ms); n && *n > 0) out.append(buf, *n);
  }
  EXPECT_NE(out.find("got:hello"), std::string::npos) << out;
  EXPECT_NE(out.find("50 132"), std::string::npos) << out;
  // Nothing is printed while it sleeps: a read times out rather than blocking.
  auto quiet = t->read(buf, 50ms);
  ASSERT_FALSE(quiet);
  EXPECT_TRUE(quiet.error().is(Errc::timeout));
  t->kill();
  EXPECT_EQ(t->wait(), 1);  // ended by a signal
}

// A program that cannot be found makes start itself fail with Errc::not_found, rather than giving
// a terminal whose program ends at once.
TEST(PseudoTerminal, MissingProgramFailsToStart) {
  ProcessSpec s;
  s.program = "/nonexistent/talvoro-no-such-shell";
  auto t = PseudoTerminal::start(s, {80, 24});
  ASSERT_FALSE(t);
  EXPECT_TRUE(t.error().is(Errc::not_found)) << t.error().text;
}

}  // namespace
}  // namespace tv::platform
