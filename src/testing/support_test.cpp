/*
 * Checks the test helpers: TempFolder's distinct empty folders, its file writes and reads, and its
 * removal of a tree; ScopedEnv's restoring of both a set variable and an absent one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/scoped_env.hpp"
#include "testing/temp_folder.hpp"

namespace tv::test {
namespace {

TEST(TestSupport, TempFolderIsFreshAndGoesWithItsContent) {
  std::filesystem::path kept;
  {
    TempFolder a("support"), b("support");
    EXPECT_NE(a.path(), b.path());
    EXPECT_TRUE(std::filesystem::is_empty(a.path()));
    // The content has a NUL in the middle, so this checks that put and read carry all three bytes
    // instead of stopping at the NUL.
    const std::string file = a.put("deep/er/f.txt", std::string("x\0y", 3));
    EXPECT_EQ(file, (a / "deep/er/f.txt").string());
    EXPECT_EQ(a.read("deep/er/f.txt"), std::string("x\0y", 3));
    EXPECT_EQ(a.read("missing"), "");
    kept = a.path();
    // Even a folder the test left read-only goes.
    std::filesystem::permissions(
        a / "deep", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  // This passes only if the destructor restored write permission on the read-only "deep" folder
  // before removing what it holds.
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TestSupport, ScopedEnvRestoresSetAndUnsetVariables) {
  ::unsetenv("TALVORO_SUPPORT_A");
  ::setenv("TALVORO_SUPPORT_B", "before", 1);
  {
    ScopedEnv a("TALVORO_SUPPORT_A", "1");
    ScopedEnv b("TALVORO_SUPPORT_B", nullptr);
    EXPECT_STREQ(std::getenv("TALVORO_SUPPORT_A"), "1");
    EXPECT_EQ(std::getenv("TALVORO_SUPPORT_B"), nullptr);
  }
  EXPECT_EQ(std::getenv("TALVORO_SUPPORT_A"), nullptr);
  EXPECT_STREQ(std::getenv("TALVORO_SUPPORT_B"), "before");
  ::unsetenv("TALVORO_SUPPORT_B");
}

}  // namespace
}  // namespace tv::test
