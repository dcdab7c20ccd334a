#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace tv::platform {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() /
           ("talvoro-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(Files, WriteReadAndFailures) {
  TempDir dir;
  const auto file = dir.path / "a.txt";
  ASSERT_TRUE(writeFile(file, std::string("one\0two", 7), 0600));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(writeFile(file, "short"));  // truncates
  EXPECT_EQ(readFile(file).value_or("?"), "short");

  auto missing = readFile(dir.path / "none");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(Errc::not_found));
  EXPECT_EQ(missing.error().text,
            "open " + (dir.path / "none").string() + ": No such file or directory");

  auto noFolder = writeFile(dir.path / "no" / "b.txt", "x");
  ASSERT_FALSE(noFolder);
  EXPECT_TRUE(noFolder.error().is(Errc::not_found));
}

}  // namespace
}  // namespace tv::platform
