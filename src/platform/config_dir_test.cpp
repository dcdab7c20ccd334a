/*
 * Table test of the POSIX rules of userConfigDir under each setting of XDG_CONFIG_HOME and HOME.
 */
#include "platform/config_dir.hpp"

#include <gtest/gtest.h>

#include "testing/scoped_env.hpp"

namespace tv::platform {
namespace {

// An empty or relative XDG_CONFIG_HOME falls back to HOME/.config; with neither usable, the error
// text is checked word for word.
TEST(ConfigDir, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* want;  // nullptr: an error
  } cases[] = {
      {"/x/conf", "/home/u", "/x/conf"},
      {"", "/home/u", "/home/u/.config"},
      {nullptr, "/home/u", "/home/u/.config"},
      {"relative/conf", "/home/u", "/home/u/.config"},
      {nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Both variables are restored when each case ends.
    const test::ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg), home("HOME", c.home);
    auto dir = userConfigDir();
    if (!c.want) {
      ASSERT_FALSE(dir);
      EXPECT_EQ(dir.error().text, "neither $XDG_CONFIG_HOME nor $HOME are defined");
      continue;
    }
    ASSERT_TRUE(dir) << dir.error().text;
    EXPECT_EQ(dir->string(), c.want);
  }
}

}  // namespace
}  // namespace tv::platform
