/*
 * Checks on Windows that userConfigDir returns %APPDATA% as set, a non-ASCII name included, and
 * fails when it is unset.
 */
#include <gtest/gtest.h>

#include "platform/config_dir.hpp"
#include "platform/win_text.hpp"
#include "testing/scoped_env.hpp"

namespace tv::platform {
namespace {

TEST(WindowsConfigDir, IsTheRoamingAppData) {
  {
    // ñ must survive the wide lookup and the UTF-8 conversion back.
    const test::ScopedEnv appData("APPDATA", "C:\\Users\\\u00f1o\\AppData\\Roaming");
    auto dir = userConfigDir();
    ASSERT_TRUE(dir) << dir.error().text;
    EXPECT_EQ(utf8(*dir), "C:\\Users\\\u00f1o\\AppData\\Roaming");
  }
  const test::ScopedEnv none("APPDATA", nullptr);
  auto dir = userConfigDir();
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error().text, "%AppData% is not defined");
}

}  // namespace
}  // namespace tv::platform
