/*
 * Checks parseCommandLine on valid modes, ports and folders, then that each malformed line fails
 * with its exact message.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace tv::app {
namespace {

TEST(CommandLine, ParsesModesPortAndFolder) {
  // The port's value is the next argument, and the argument after it is taken as the folder.
  auto cl = parseCommandLine({"--serve", "--port", "8123", "/home/me/project"});
  ASSERT_TRUE(cl);
  EXPECT_TRUE(cl->serve);
  EXPECT_EQ(cl->port, 8123);
  EXPECT_EQ(cl->folder, "/home/me/project");
  // The "=" form; port 0 means any free port.
  auto eq = parseCommandLine({"--port=0"});
  ASSERT_TRUE(eq);
  EXPECT_FALSE(eq->serve);
  EXPECT_FALSE(eq->browser);
  EXPECT_EQ(eq->port, 0);
  // "p" is taken as the folder, and only the browser flag is set.
  auto browser = parseCommandLine({"--browser", "p"});
  ASSERT_TRUE(browser);
  EXPECT_TRUE(browser->browser);
  EXPECT_FALSE(browser->serve);

  struct Case {
    std::vector<std::string> args;
    const char* error;
  } bad[] = {
      {{"--port"}, "--port needs a number"},
      {{"--port", "70000"}, "invalid port \"70000\""},
      {{"--port", "12x"}, "invalid port \"12x\""},
      {{"--nope"}, "unknown option \"--nope\""},
      {{"a", "b"}, "only one folder can be given"},
      {{"--serve", "--browser"}, "--serve and --browser exclude each other"},
  };
  for (const auto& c : bad) {
    auto r = parseCommandLine(c.args);
    ASSERT_FALSE(r);
    // The message text must match exactly.
    EXPECT_EQ(r.error().text, c.error);
  }
}

}  // namespace
}  // namespace tv::app
