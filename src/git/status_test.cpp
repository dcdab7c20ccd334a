/*
 * Tests the porcelain-v2 parser on hand-written output, the path helpers, and GetStatus and run
 * against real repositories built with TempRepo. The table tests feed parseStatus raw
 * NUL-separated records with the root "/r" on a POSIX host, so every expected path is that root
 * plus '/' plus the relative path. The repository tests drive git itself through commits, a
 * rename, a merge conflict and a detached head, then compare what GetStatus reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "git/git.hpp"
#include "git/testrepo.hpp"

namespace tv::git {
namespace {

using namespace std::string_literals;
using platform::HostOs;
using testing::TempRepo;

// Raw porcelain records as git prints them, the broken ones included.
TEST(GitParse, Records) {
  // The parser only counts these object-id fields and never reads them, but the rename record uses
  // two different ids so that it looks like real output.
  const std::string oid = "1234567890abcdef1234567890abcdef12345678";
  const std::string oid2 = "abcdef1234567890abcdef1234567890abcdef12";
  struct Case {
    const char* name;
    std::string out;
    std::vector<File> files;  // expected when error is empty
    std::string error;
  };
  // These are the eight fields before the path of an ordinary "1" record, ending with the space in
  // front of the path; appending a name makes the path the ninth field, which is the last one
  // parseStatus splits off.
  const std::string entry1 = "1 .M N... 100644 100644 100644 " + oid + " " + oid + " ";
  // A rename record has one more field, the "R100" score, so its path is the tenth field, and the
  // old path follows as the next NUL-separated piece.
  const std::string entry2 = "2 R. N... 100644 100644 100644 " + oid + " " + oid2 + " R100 ";
  // An unmerged record has four modes and three object ids, so its path is the eleventh field.
  const std::string entryU =
      "u UU N... 100644 100644 100644 100644 " + oid + " " + oid + " " + oid2 + " ";
  // Each File is written as path, rel, origRel, index, work, conflict. Here is how each error case
  // fails. "1 .M N... 100644" splits into only 4 of the 9 needed fields. "M" as the XY field has
  // one character, not two. An empty piece after the eight fields leaves an empty path. "? " has
  // no path at all. A rename that is followed only by the trailing empty piece has no old path.
  // The "!" ignored record is skipped without an error.
  const Case cases[] = {
      {"empty output", "", {}, ""},
      {"modified with spaces",
       entry1 + "dir/a b.txt\0"s,
       {{"/r/dir/a b.txt", "dir/a b.txt", "", ".", "M", false}},
       ""},
      {"rename takes the next piece",
       entry2 + "new name.txt\0old name.txt\0"s,
       {{"/r/new name.txt", "new name.txt", "old name.txt", "R", ".", false}},
       ""},
      {"conflict", entryU + "ñandú.c\0"s, {{"/r/ñandú.c", "ñandú.c", "", "U", "U", true}}, ""},
      {"untracked and ignored",
       "? x/y\0! build/z\0"s,
       {{"/r/x/y", "x/y", "", "?", "?", false}},
       ""},
      {"short ordinary entry",
       "1 .M N... 100644\0"s,
       {},
       R"(unreadable git status entry "1 .M N... 100644")"},
      {"rename without its old path",
       entry2 + "new\0"s,
       {},
       "unreadable git status entry \"" + entry2 + "new\""},
      {"entry with an empty path",
       entry1 + "\0"s,
       {},
       "unreadable git status entry \"" + entry1 + "\""},
      {"bad XY code",
       "1 M N... 100644 100644 100644 a b c d\0"s,
       {},
       R"(unreadable git status entry "1 M N... 100644 100644 100644 a b c d")"},
      {"bare untracked marker", "? \0"s, {}, R"(unreadable git status entry "? ")"},
  };
  for (const auto& c : cases) {
    // A POSIX host and a root with no drive or share make joinRel a plain slash join.
    auto st = parseStatus(c.out, "/r", HostOs::posix);
    if (!c.error.empty()) {
      ASSERT_FALSE(st) << c.name;
      EXPECT_EQ(st.error().text, c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(st) << c.name << ": " << st.error().text;
    // The comparison uses File's equality over the whole vector, so order matters too.
    EXPECT_EQ(st->files, c.files) << c.name;
  }
}

// Traces of the cases: "(initial)" leaves head empty. "0123456789ab" keeps its first seven
// characters, "0123456". "0123" is shorter than seven, so head stays empty. "(detached)" leaves
// branch empty. "+2 junk" sets ahead to 2 but leaves behind at 0, because "junk" has no leading
// '-'. "nonsense" has no '+', so both stay 0. The unknown "branch.future" header is ignored.
TEST(GitParse, Headers) {
  struct Case {
    std::string out;
    std::string branch, head, upstream;
    int ahead, behind;
  } cases[] = {
      {"# branch.oid (initial)\0# branch.head main\0"s, "main", "", "", 0, 0},
      {"# branch.oid 0123456789ab\0# branch.head (detached)\0"s, "", "0123456", "", 0, 0},
      {"# branch.oid 0123\0# branch.head x\0"s, "x", "", "", 0, 0},
      {"# branch.upstream origin/main\0# branch.ab +3 -12\0"s, "", "", "origin/main", 3, 12},
      {"# branch.ab +2 junk\0"s, "", "", "", 2, 0},
      {"# branch.ab nonsense\0# branch.future x\0"s, "", "", "", 0, 0},
  };
  for (const auto& c : cases) {
    auto st = parseStatus(c.out, "/r", HostOs::posix);
    ASSERT_TRUE(st) << c.out;
    EXPECT_EQ(st->branch, c.branch) << c.out;
    EXPECT_EQ(st->head, c.head) << c.out;
    EXPECT_EQ(st->upstream, c.upstream) << c.out;
    EXPECT_EQ(st->ahead, c.ahead) << c.out;
    EXPECT_EQ(st->behind, c.behind) << c.out;
  }
}

TEST(GitParse, WindowsPaths) {
  // The root is a share, so joinRel joins Windows-style even on a POSIX host, and the slashes in
  // "a/b c.txt" become backslashes.
  auto st = parseStatus("? a/b c.txt\0"s, R"(\\wsl.localhost\Ubuntu\src)", HostOs::posix);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->files.at(0).path, R"(\\wsl.localhost\Ubuntu\src\a\b c.txt)");
  st = parseStatus("? a/b\0"s, R"(C:\p)", HostOs::windows);
  EXPECT_EQ(st->files.at(0).path, R"(C:\p\a\b)");
  // The expected JSON has no origRel key for a file that has no old path.
  EXPECT_EQ(boost::json::serialize(json::encode(st->files.at(0))),
            R"({"path":"C:\\p\\a\\b","rel":"a/b","index":"?","work":"?","conflict":false})");
}

TEST(GitPaths, EnvForAndToWindows) {
  // ParseUNC is expected to accept the \\wsl$ form too, and a POSIX path with no share is still
  // treated as Windows.
  EXPECT_EQ(EnvFor(R"(\\wsl$\Ubuntu\home\ana)"), (Env{"wsl", "Ubuntu"}));
  EXPECT_EQ(EnvFor(R"(C:\src)"), WindowsEnv);
  EXPECT_EQ(EnvFor("/home/ana"), WindowsEnv);
  const Env ubuntu{"wsl", "Ubuntu"};
  // These two calls leave the host to the default. A path under /mnt/c is expected to map back to
  // the C: drive rather than to the share.
  EXPECT_EQ(toWindows(ubuntu, "/home/ana/p"), R"(\\wsl.localhost\Ubuntu\home\ana\p)");
  EXPECT_EQ(toWindows(ubuntu, "/mnt/c/src/p"), R"(C:\src\p)");
  EXPECT_EQ(toWindows(WindowsEnv, "C:/src/p", HostOs::windows), R"(C:\src\p)");
  EXPECT_EQ(toWindows(WindowsEnv, "/tmp/p", HostOs::posix), "/tmp/p");
}

TEST(GitStatus, NotARepository) {
  // TempRepo(false) makes an empty folder without running git init, so Root fails.
  TempRepo none(false);
  auto st = GetStatus({}, none.dir());
  ASSERT_FALSE(st);
  EXPECT_TRUE(isNotRepository(st.error())) << st.error().text;
  EXPECT_TRUE(isNotRepository(st.error().wrap("status")));
  // An Error built from this text alone, without notRepository's code, is expected not to match.
  EXPECT_FALSE(isNotRepository(Error("not a git repository")));
}

TEST(GitStatus, RealRepository) {
  TempRepo repo;
  // The initial commit: no head yet, the unborn branch's name, staged files listed.
  repo.write("a.txt", "one\n");
  repo.git({"add", "a.txt"});
  auto st = GetStatus({}, repo.dir());
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_EQ(st->root, repo.dir());
  EXPECT_EQ(st->env, WindowsEnv);
  EXPECT_EQ(st->branch, "main");
  EXPECT_EQ(st->head, "");
  ASSERT_EQ(st->files.size(), 1u);
  EXPECT_EQ(st->files[0].index, "A");
  repo.commit("first");

  // A clean tree gives [] (not null), from a subfolder too.
  repo.write("sub/keep", "k");
  repo.git({"add", "sub"});
  repo.commit("second");
  // Asking from a subfolder still gives the top level as root. TempRepo canonicalises its folder,
  // so the paths compare equal to what git reports.
  st = GetStatus({}, repo.path("sub"));
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_EQ(st->root, repo.dir());
  EXPECT_EQ(st->head.size(), 7u);
  // With no changes, files is an empty vector and is encoded as an empty array.
  EXPECT_NE(boost::json::serialize(json::encode(*st)).find(R"("files":[])"), std::string::npos);

  // Rename, spaces and non-ASCII names, untracked files in new folders each listed.
  repo.git({"mv", "a.txt", "b c.txt"});
  repo.write("sub/keep", "changed");
  repo.write("nuevo/año ñ.txt", "x");
  // --untracked-files=all lists the new file inside "nuevo" rather than the folder itself. The
  // expected order has the tracked changes before the untracked file.
  st = GetStatus({}, repo.path("sub"));
  ASSERT_TRUE(st) << st.error().text;
  ASSERT_EQ(st->files.size(), 3u);
  EXPECT_EQ(st->files[0], (File{repo.path("b c.txt"), "b c.txt", "a.txt", "R", ".", false}));
  EXPECT_EQ(st->files[1], (File{repo.path("sub/keep"), "sub/keep", "", ".", "M", false}));
  EXPECT_EQ(st->files[2],
            (File{repo.path("nuevo/año ñ.txt"), "nuevo/año ñ.txt", "", "?", "?", false}));

  // Detached HEAD.
  repo.git({"checkout", "-q", "--detach", "HEAD"});
  st = GetStatus({}, repo.dir());
  ASSERT_TRUE(st);
  EXPECT_EQ(st->branch, "");
  // rev-parse output ends with a newline, which substr(0, 7) drops before the comparison.
  EXPECT_EQ(st->head, repo.git({"rev-parse", "--short=7", "HEAD"}).substr(0, 7));
}

TEST(GitStatus, ConflictAndAheadBehind) {
  // A bare repository serves as the remote; "push -u" below makes origin/main the upstream.
  TempRepo remote(true, true);
  TempRepo repo;
  repo.write("f.txt", "base\n");
  repo.git({"add", "f.txt"});
  repo.commit("base");
  repo.git({"remote", "add", "origin", remote.dir()});
  repo.git({"push", "-q", "-u", "origin", "main"});

  repo.git({"switch", "-q", "-c", "other"});
  repo.write("f.txt", "other\n");
  repo.git({"commit", "-q", "-am", "other side"});
  repo.git({"switch", "-q", "main"});
  repo.write("f.txt", "main\n");
  repo.git({"commit", "-q", "-am", "main side"});
  // Both branches changed the same line, so the merge stops with a conflict, and run reports git's
  // non-zero exit as a failure.
  auto merge = run({}, repo.dir(), std::nullopt, {"merge", "other"});
  ASSERT_FALSE(merge);

  auto st = GetStatus({}, repo.dir());
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_EQ(st->upstream, "origin/main");
  // Only the "main side" commit is unpushed; the failed merge adds no commit, so main is 1 ahead
  // and 0 behind.
  EXPECT_EQ(st->ahead, 1);
  EXPECT_EQ(st->behind, 0);
  ASSERT_EQ(st->files.size(), 1u);
  EXPECT_EQ(st->files[0], (File{repo.path("f.txt"), "f.txt", "", "U", "U", true}));
}

TEST(GitRun, Failures) {
  TempRepo repo;
  // git's own message, and the context's reason when the caller has already given up.
  auto bad = run({}, repo.dir(), std::nullopt, {"rev-parse", "--verify", "-q", "nope"});
  ASSERT_FALSE(bad);
  const Context gone = Context().withCancel();
  gone.cancel();
  // The context is cancelled before the call, so the error carries Errc::cancelled rather than
  // anything git printed.
  auto cancelled = run(gone, repo.dir(), std::nullopt, {"status"});
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().code, Errc::cancelled);
}

}  // namespace
}  // namespace tv::git
