/*
 * Checks that a prefilter never changes results. Each query is searched with and without its
 * Locator, and both searches must give the same lines and columns. Literal Locators must find
 * every occurrence std::string::find finds, both case-sensitively and with ASCII case folding,
 * including overlapping occurrences.
 */
#include "search/prefilter.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "search/run.hpp"
#include "testing/temp_folder.hpp"

namespace tv::search {
namespace {

// The prefilter only decides which lines the full expression looks at: every query must find
// exactly what a line-by-line search finds.
TEST(Prefilter, FindsExactlyWhatTheLineByLineSearchFinds) {
  test::TempFolder t("search");
  // The file holds a CRLF line, a line starting with the long s, and a last line without a
  // newline, so line ends and non-ASCII bytes are covered.
  const std::string file = t.put("f.txt",
                                 "Mutex mutex_lock(m);\r\n"
                                 "spin_unlock(&a); raw_spin_unlock(&b);\n"
                                 "MUTEX at the end mutex\n"
                                 "foo42 Foo7 bar ab\n"
                                 "\xC5\xBFpin with a long s\n"
                                 "tail without newline mutex");
  struct Case {
    Query q;
    bool filtered;
  } cases[] = {
      {{.pattern = "mutex"}, true},
      {{.pattern = "mutex", .caseSensitive = true}, true},
      {{.pattern = "spin"}, true},  // the long s folds to "s" too
      {{.pattern = "mutex", .wholeWord = true}, true},
      {{.pattern = "ab"}, false},  // too short to be worth a first pass
      {{.pattern = "[a-z]+_unlock\\(", .regex = true, .caseSensitive = true}, true},
      {{.pattern = "Foo\\d", .regex = true, .caseSensitive = true}, true},
      {{.pattern = "^MUTEX", .regex = true}, true},
      {{.pattern = "mutex$", .regex = true}, true},
      {{.pattern = "mutex|bar", .regex = true}, true},  // either literal will do
      {{.pattern = "mutex|ba", .regex = true}, false},
      {{.pattern = "\\w+", .regex = true}, false},
  };
  for (const auto& c : cases) {
    auto re = compile(c.q);
    ASSERT_TRUE(re) << c.q.pattern;
    auto filter = prefilter(c.q);
    // "spin" contains an "s", so prefilter gives it the expression locator rather than the
    // ASCII-folding literal; "ab" is under three characters, and "\\w+" has no literal at all.
    EXPECT_EQ(filter.has_value(), c.filtered) << c.q.pattern;
    auto expected = searchFile(file, **re, 1000, nullptr);
    // The search without a locator is the line-by-line reference the filtered search must equal.
    auto found = searchFile(file, **re, 1000, filter ? &*filter : nullptr);
    ASSERT_EQ(found.size(), expected.size()) << c.q.pattern;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].line, expected[i].line) << c.q.pattern;
      EXPECT_EQ(found[i].col, expected[i].col) << c.q.pattern;
    }
    // Each query must match something, or equal empty results would pass without testing anything.
    EXPECT_FALSE(expected.empty()) << c.q.pattern;
  }
}

TEST(Prefilter, LiteralTextIsFoundWhereverItIs) {
  const std::string text = "aaab spin_lock_irqsave(x) spin_lock_irqsav qq spin_lock_irqsave";
  // The needles put the rarest byte at different places, overlap the text's own repeats ("aab"
  // inside "aaab"), end in a blank, or are absent.
  for (std::string needle : {"spin_lock_irqsave", "aab", "qq ", "save", "x) s", "absent"}) {
    Locator locator(needle);
    std::vector<std::size_t> expected, found;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
      expected.push_back(at);
    // Restarting at *at + 1 finds overlapping occurrences, as text.find(needle, at + 1) does.
    for (auto at = locator.find(text, 0); at; at = locator.find(text, *at + 1))
      found.push_back(*at);
    EXPECT_EQ(found, expected) << needle;
  }
  // Either case of every letter, wherever the rarest one is.
  const std::string mixed = "MUTEX mutex_lock MuTeX xmutexx";
  for (std::string needle : {"mutex", "MUTEX", "tex_l"}) {
    Locator locator(needle, true);
    // The expected positions come from lower-casing both sides, which is what a case-folding
    // Locator must agree with.
    std::string lowerText = mixed, lowerNeedle = needle;
    for (auto* s : {&lowerText, &lowerNeedle})
      for (char& c : *s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::size_t> expected, found;
    for (auto at = lowerText.find(lowerNeedle); at != std::string::npos;
         at = lowerText.find(lowerNeedle, at + 1))
      expected.push_back(at);
    for (auto at = locator.find(mixed, 0); at; at = locator.find(mixed, *at + 1))
      found.push_back(*at);
    EXPECT_EQ(found, expected) << needle;
  }
}

}  // namespace
}  // namespace tv::search
