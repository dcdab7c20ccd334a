/*
 * Tests files on a tree built in a TempFolder. The results are turned back into relative paths by
 * rels so whole lists can be compared in order. The tests cover the default skip list, links,
 * include and exclude globs, the limit, an ended context and a missing root.
 */
#include "search/walk.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_folder.hpp"

namespace tv::search {
namespace {

std::vector<std::string> rels(const test::TempFolder& t, const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths)
    out.push_back(std::filesystem::relative(p, t.path()).string());
  return out;
}

TEST(Walk, LexicalOrderSkippedFoldersAndGlobs) {
  test::TempFolder t("search");
  for (auto rel : {"b.go", "a/z.go", "a/b.txt", "node_modules/m.js", "src/gen/generated/x.go",
                   "vendor/lib/v.go", ".git/config", "app.min.js"})
    t.put(rel, "x");
  // Links are neither listed nor followed, to files or to folders.
  std::filesystem::create_symlink(t.path() / "b.go", t.path() / "link.go");
  std::filesystem::create_directory_symlink(t.path() / "a", t.path() / "alink");

  struct Case {
    const char* include;
    const char* exclude;
    std::vector<std::string> want;
  } cases[] = {
      {"", "", {"a/b.txt", "a/z.go", "app.min.js", "b.go", "src/gen/generated/x.go"}},
      {"*.go", "generated", {"a/z.go", "b.go"}},
      {"", "*.min.js, a", {"b.go", "src/gen/generated/x.go"}},
      {"node_modules/**", "", {"node_modules/m.js"}},
      {"**/vendor/lib/*.go", "", {"vendor/lib/v.go"}},
  };
  for (const auto& c : cases) {
    auto got = files({}, t.path().string(), c.include, c.exclude);
    ASSERT_TRUE(got);
    EXPECT_EQ(rels(t, *got), c.want) << c.include << " | " << c.exclude;
  }
}

TEST(Walk, LimitCancellationAndMissingRoot) {
  test::TempFolder t("search");
  for (int i = 0; i < 10; ++i)
    t.put("f" + std::to_string(i), "x");
  // The walk stops after three of the ten files and returns them without an error.
  EXPECT_EQ(files({}, t.path().string(), "", "", 3)->size(), 3u);
  Context ended = Context().withCancel();
  ended.cancel();
  EXPECT_TRUE(files(ended, t.path().string(), "", "").error().is(Errc::cancelled));
  // A missing root gives an empty list, not an error.
  auto none = files({}, (t.path() / "missing").string(), "", "");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace tv::search
