/*
 * Tests run over small TempFolder trees through mustRun, which records the run's error text as a
 * failure and falls back to an empty result. One test calls searchFile directly on a pipe.
 */
#include "search/run.hpp"

#include <gtest/gtest.h>

#include "platform/test_fifo.hpp"
#include "testing/temp_folder.hpp"

namespace tv::search {
namespace {

SearchResult mustRun(const test::TempFolder& t, Query q) {
  auto r = run({}, t.path().string(), q);
  EXPECT_TRUE(r) << (r ? "" : r.error().text);
  return r ? *r : SearchResult{};
}

// In b.txt, the tab and "foo = " put the first match at col 7. The preview drops the tab, so
// prevCol is 6, and "second bar " puts the third match at col 11. c.txt has no match but still
// counts toward scanned. "a/x.txt" sorts before "b.txt".
TEST(Run, PositionsPreviewsAndOrder) {
  test::TempFolder t("search");
  t.put("b.txt", "\tfoo = bar\r\nsecond bar bar\n");
  t.put("a/x.txt", "\xF0\x9F\x98\x80 bar\n");
  t.put("c.txt", "nothing here");
  auto r = mustRun(t, {.pattern = "bar"});
  EXPECT_EQ(r.scanned, 3);
  EXPECT_EQ(r.total, 4);
  EXPECT_FALSE(r.truncated);
  ASSERT_TRUE(r.files);
  ASSERT_EQ(r.files->size(), 2u);
  const auto& a = (*r.files)[0];
  EXPECT_EQ(a.rel, "a/x.txt");
  EXPECT_EQ(a.path, (t.path() / "a/x.txt").string());
  ASSERT_EQ(a.matches.size(), 1u);
  EXPECT_EQ(a.matches[0].col, 3);  // the emoji counts two
  EXPECT_EQ(a.matches[0].len, 3);
  const auto& b = (*r.files)[1].matches;
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].line, 1);
  EXPECT_EQ(b[0].col, 7);
  EXPECT_EQ(b[0].preview, "foo = bar");  // carriage return cut off
  EXPECT_EQ(b[0].prevCol, 6);
  EXPECT_EQ(b[1].line, 2);
  EXPECT_EQ(b[2].col, 11);
}

TEST(Run, LineAnchorsIgnoreCarriageReturns) {
  test::TempFolder t("search");
  t.put("crlf.txt", "one end\r\ntwo end\r\n");
  for (bool regex : {true}) {
    // Because of the "$", this takes the line-by-line path, where the carriage returns are already
    // cut off.
    auto r = mustRun(t, {.pattern = "end$", .regex = regex});
    EXPECT_EQ(r.total, 2);
  }
  EXPECT_EQ(mustRun(t, {.pattern = "^two", .regex = true}).total, 1);
  // A zero-length match is never reported.
  EXPECT_EQ(mustRun(t, {.pattern = "x*", .regex = true}).total, 0);
}

TEST(Run, TruncatesAtMaxResults) {
  test::TempFolder t("search");
  // The seven m's come before the seven newlines, so they all sit on the first line. With b.txt's
  // six, that makes 13 matches against a limit of 10.
  t.put("a.txt", std::string(7, '\n').replace(0, 0, "m m m m m m m"));
  t.put("b.txt", "m\nm\nm\nm\nm\nm\n");
  auto r = mustRun(t, {.pattern = "m", .caseSensitive = true, .maxResults = 10});
  EXPECT_EQ(r.total, 10);
  EXPECT_TRUE(r.truncated);
  int sum = 0;
  for (const auto& f : *r.files)
    sum += static_cast<int>(f.matches.size());
  // The kept matches add up to total whichever file a searcher finished first.
  EXPECT_EQ(sum, 10);
}

TEST(Run, SkipsLargeAndBinaryFilesButCountsThem) {
  test::TempFolder t("search");
  t.put("big.txt", "needle" + std::string(5 * 1000 * 1000, 'a'));
  t.put("bin.txt", std::string("needle\0", 7));
  t.put("ok.txt", "needle");
  auto r = mustRun(t, {.pattern = "needle"});
  // Both skipped files are still candidates of the walk, so they count toward scanned.
  EXPECT_EQ(r.scanned, 3);
  EXPECT_EQ(r.total, 1);
}

// The walk passes regular files only, but one may be swapped for a pipe before it is read.
TEST(Run, APipeWhereAFileWasListedGivesNoMatchesWithoutWaiting) {
  test::TempFolder t("search");
  const platform::TestFifo fifo(t.path().string() + "/swapped.txt");
  auto re = compile({.pattern = "x"});
  ASSERT_TRUE(re);
  EXPECT_TRUE(platform::finishesPromptly(
      fifo, [&] { EXPECT_TRUE(searchFile(fifo.path, **re, 10, nullptr).empty()); }));
}

TEST(Run, MissingRootEndedContextAndBadPattern) {
  test::TempFolder t("search");
  // The folder exists but is empty, so the result has no files list at all.
  auto r = mustRun(t, {.pattern = "x"});
  EXPECT_EQ(r.scanned, 0);
  EXPECT_FALSE(r.files);
  t.put("a.txt", "x");
  Context ended = Context().withCancel();
  ended.cancel();
  // A context ended before the run makes the cancellation its error.
  EXPECT_TRUE(run(ended, t.path().string(), {.pattern = "x"}).error().is(Errc::cancelled));
  EXPECT_EQ(run({}, t.path().string(), {.pattern = ""}).error().text, "empty pattern");
}

TEST(Run, NodeModulesOnlyWhenIncluded) {
  test::TempFolder t("search");
  t.put("node_modules/m.js", "hit");
  t.put("src/a.js", "hit");
  // node_modules is not entered by default. With the include, it is entered, and src/a.js no
  // longer matches the include, so the total is 1 both times.
  EXPECT_EQ(mustRun(t, {.pattern = "hit"}).total, 1);
  EXPECT_EQ(mustRun(t, {.pattern = "hit", .include = "node_modules/**"}).total, 1);
  EXPECT_EQ(mustRun(t, {.pattern = "hit", .include = "node_modules/**"}).files->at(0).rel,
            "node_modules/m.js");
}

}  // namespace
}  // namespace tv::search
