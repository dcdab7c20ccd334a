/*
 * Tests the expression text a query yields, the error texts, and how literal escaping, case
 * folding and word boundaries change what matches.
 */
#include "search/query.hpp"

#include <gtest/gtest.h>

namespace tv::search {
namespace {

TEST(Query, ExpressionText) {
  Query q{.pattern = "a.b", .wholeWord = true};
  // The wrapping order shows here: "(?m)" outermost, then "(?i)", then the boundaries around the
  // escaped literal, where "." became "\\.".
  EXPECT_EQ(expressionText(q).value(), "(?m)(?i)\\b(?:a\\.b)\\b");
  EXPECT_EQ(compile(Query{}).error().text, "empty pattern");
  auto bad = compile(Query{.pattern = "a(b", .regex = true});
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().text.starts_with("invalid pattern: ")) << bad.error().text;
}

TEST(Query, LiteralCaseAndWholeWord) {
  struct Case {
    Query q;
    const char* text;
    bool want;
  } cases[] = {
      {{.pattern = "(x)"}, "f(x)", true},
      {{.pattern = "(x)"}, "x", false},
      {{.pattern = "(x)", .regex = true}, "x", true},
      {{.pattern = "error"}, "Error", true},
      {{.pattern = "error"}, "ERROR", true},
      {{.pattern = "error", .caseSensitive = true}, "Error", false},
      {{.pattern = "log", .wholeWord = true}, "log(", true},
      {{.pattern = "log", .wholeWord = true}, " log ", true},
      {{.pattern = "log", .wholeWord = true}, "logger", false},
      {{.pattern = "log", .wholeWord = true}, "catalog", false},
  };
  // As a literal, "(x)" needs the parentheses in the text; as a regex it is a group matching "x".
  // "catalog" fails because \b needs a non-word character before "log".
  for (const auto& c : cases) {
    auto re = compile(c.q);
    ASSERT_TRUE(re) << c.q.pattern;
    EXPECT_EQ(RE2::PartialMatch(c.text, **re), c.want) << c.q.pattern << " in " << c.text;
  }
}

}  // namespace
}  // namespace tv::search
