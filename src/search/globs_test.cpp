/*
 * Tests comma-list parsing, single-pattern globMatch, and how Globs::match selects by base name,
 * whole path, head and tail, plus mentions.
 */
#include "search/globs.hpp"

#include <gtest/gtest.h>

namespace tv::search {
namespace {

TEST(Globs, ParseSplitsTrimsAndTurnsBackslashes) {
  auto g = Globs::parse(" *.go , , src\\**");
  EXPECT_EQ(g.patterns(), (std::vector<std::string>{"*.go", "src/**"}));
  // Blanks and commas alone give no pattern at all.
  EXPECT_TRUE(Globs::parse(" , ").empty());
}

TEST(Globs, ShellStyleMatching) {
  struct Case {
    const char* pattern;
    const char* text;
    bool want;
  } cases[] = {
      {"*.go", "app.go", true}, {"*.go", "a/app.go", false},
      {"a?c", "abc", true},     {"a?c", "a/c", false},
      {"[a-c]x", "bx", true},   {"[^a-c]x", "bx", false},
      {"[^a-c]x", "dx", true},  {"[a-", "a", false},
      {"**", "a/b", false},     {"src/*.go", "src/a.go", true},
      {"*", "", true},          {"a*b*c", "aXbYc", true},
  };
  // "[a-" fails as a malformed class, and "**" does not match "a/b" because both stars are plain
  // stars that stop at "/".
  for (const auto& c : cases)
    EXPECT_EQ(globMatch(c.pattern, c.text), c.want) << c.pattern << " vs " << c.text;
}

TEST(Globs, MatchSelectsByBaseNameCoreHeadAndTail) {
  struct Case {
    const char* patterns;
    const char* path;
    bool want;
  } cases[] = {
      {"*.go", "cmd/tool/app.go", true},      {"*.go, *.mod", "go.mod", true},
      {"*.go, *.mod", "a/b.go", true},        {"*.go, *.mod", "a/b.txt", false},
      {"vendor/**", "vendor", true},          {"vendor/**", "vendor/x.go", true},
      {"vendor/**", "vendor/a/b/c.go", true}, {"**/node_modules", "a/b/node_modules", true},
      {"src/*.go", "src/app.go", true},       {"src/*.go", "src/sub/x.go", false},
      {"generated", "a/generated", true},     {"generated", "a/generated.go", false},
      {"*.min.js", "web/app.min.js", true},   {"", "anything", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Globs::parse(c.patterns).match(c.path), c.want) << c.patterns << " vs " << c.path;
}

TEST(Globs, MentionsFindsNamesInsidePatterns) {
  auto g = Globs::parse("node_modules/**, **/vendor/lib/*.go");
  EXPECT_TRUE(g.mentions("node_modules"));
  EXPECT_TRUE(g.mentions("vendor"));
  EXPECT_FALSE(g.mentions("target"));
}

}  // namespace
}  // namespace tv::search
