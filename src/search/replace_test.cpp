/*
 * Tests literal and regular-expression replacement on text, then rewriting of files on disk. The
 * first test feeds a table of queries through compile and replaceText, checking the output and the
 * count written back through the reference. The other tests put files in a TempFolder, call
 * replaceAll over their paths, and check its status, its file and replacement counts, and the
 * bytes left on disk.
 */
#include "search/replace.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test_fifo.hpp"
#include "testing/temp_folder.hpp"

namespace tv::search {
namespace {

// A literal query keeps "$1" as written, while a regular-expression query expands $1, $name,
// ${name} and $$, leaving a "$" with no name after it as it is. "^" matches at each line start,
// and "x*" on "ab" matches empty at offsets 0, 1 and 2, giving three insertions.
TEST(Replace, TemplatesAndLiterals) {
  struct Case {
    Query q;
    const char* text;
    const char* replacement;
    const char* want;
    int count;
  } cases[] = {
      {{.pattern = "a-", .caseSensitive = true}, "a-b a-", "$1", "$1b $1", 2},
      {{.pattern = "(\\w+)-", .regex = true}, "ab-cd", "<$1>", "<ab>cd", 1},
      {{.pattern = "(?P<w>\\w+)-", .regex = true}, "ab-cd", "${w}|$w|$$", "ab|ab|$cd", 1},
      {{.pattern = "(\\w+)-", .regex = true}, "ab-", "$1x.", ".", 1},  // group "1x" is empty
      {{.pattern = "(\\w+)-", .regex = true}, "ab-", "$ ${", "$ ${", 1},
      {{.pattern = "^", .regex = true}, "a\nb", "> ", "> a\n> b", 2},
      {{.pattern = "x*", .regex = true}, "ab", "-", "-a-b-", 3},
      {{.pattern = "b", .caseSensitive = true}, "a\r\nb\r\n", "c", "a\r\nc\r\n", 1},
  };
  for (const auto& c : cases) {
    auto re = compile(c.q);
    ASSERT_TRUE(re);
    int count = 0;
    EXPECT_EQ(replaceText(c.text, **re, c.replacement, c.q.regex, count), c.want) << c.q.pattern;
    EXPECT_EQ(count, c.count) << c.q.pattern;
  }
}

TEST(Replace, RewritesFilesKeepingBytesAndPermissions) {
  test::TempFolder t("search");
  namespace fs = std::filesystem;
  auto crlf = t.put("crlf.txt", "\xEF\xBB\xBFold\r\nold\r\n");
  fs::permissions(crlf, fs::perms(0750));
  auto none = t.put("none.txt", "nothing");
  auto big = t.put("big.txt", "old" + std::string(5 * 1000 * 1000, 'a'));
  // The length argument keeps the NUL byte, where a plain string literal would end.
  auto bin = t.put("bin.txt", std::string("old\0", 4));
  // The query is not case-sensitive, so "OLD" finds "old". Only crlf.txt changes, with two
  // replacements. The missing path is passed over without failing the status, and big.txt and
  // bin.txt are left as they were.
  auto o =
      replaceAll({crlf, none, big, bin, t.path().string() + "/missing"}, "new", {.pattern = "OLD"});
  ASSERT_TRUE(o.status);
  EXPECT_EQ(o.counts.files, 1);
  EXPECT_EQ(o.counts.replacements, 2);
  EXPECT_EQ(t.read("crlf.txt"), "\xEF\xBB\xBFnew\r\nnew\r\n");
  EXPECT_EQ(fs::status(crlf).permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_EQ(t.read("bin.txt"), std::string("old\0", 4));
  EXPECT_EQ(fs::file_size(big), 5u * 1000 * 1000 + 3);
}

// A named pipe would block the read for good; it is skipped like any unusable file.
TEST(Replace, SkipsAPipeWithoutWaiting) {
  test::TempFolder t("search");
  const platform::TestFifo fifo(t.path().string() + "/pipe.txt");
  auto file = t.put("a.txt", "old");
  EXPECT_TRUE(platform::finishesPromptly(fifo, [&] {
    auto o = replaceAll({fifo.path, file}, "new", {.pattern = "old"});
    EXPECT_TRUE(o.status);
    EXPECT_EQ(o.counts.files, 1);
  }));
  EXPECT_EQ(t.read("a.txt"), "new");
}

TEST(Replace, WriteFailureStopsWithThePath) {
  test::TempFolder t("search");
  namespace fs = std::filesystem;
  auto first = t.put("a/one.txt", "old");
  auto second = t.put("b/two.txt", "old");
  // Folder b is made unwritable so the second rewrite fails. Its permissions are restored before
  // the checks so the folder can still be removed.
  fs::permissions(t.path() / "b", fs::perms(0555));
  auto o = replaceAll({first, second}, "new", {.pattern = "old"});
  fs::permissions(t.path() / "b", fs::perms(0755));
  if (o.status) GTEST_SKIP() << "running with rights that ignore folder permissions";
  // The error names the failing path, and the first file stays rewritten: earlier files are not
  // restored.
  EXPECT_TRUE(o.status.error().text.starts_with(second + ": ")) << o.status.error().text;
  EXPECT_EQ(o.counts.files, 1);
  EXPECT_EQ(t.read("a/one.txt"), "new");
  EXPECT_EQ(t.read("b/two.txt"), "old");
}

}  // namespace
}  // namespace tv::search
