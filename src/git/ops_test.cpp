/*
 * Runs each operation against real repositories created by TempRepo and checks the results through
 * GetStatus, file reads and git's own output. Every test builds its own temporary folders, so
 * tests share no state. changes() turns a status into "XY rel" strings for compact comparisons.
 * Remote operations execute the shell lines from RemoteLine against a second TempRepo added as
 * origin, and another clone pushes the commits that the first repository must fetch and pull.
 */
#include "git/ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/ascii.hpp"
#include "env/decode.hpp"
#include "env/exec.hpp"
#include "git/testrepo.hpp"

namespace tv::git {
namespace {

using platform::HostOs;
using testing::TempRepo;

// The relative paths of the status, each with its XY code.
std::vector<std::string> changes(const TempRepo& repo) {
  // {} is a default Context for every call in these tests.
  auto st = GetStatus({}, repo.dir());
  // EXPECT rather than ASSERT: a failed status yields an empty list, and the caller's comparison
  // reports it too.
  EXPECT_TRUE(st) << st.error().text;
  std::vector<std::string> out;
  if (st)
    for (const auto& f : st->files)
      out.push_back(f.index + f.work + " " + f.rel);
  return out;
}

using V = std::vector<std::string>;

TEST(GitOps, StageUnstageBeforeTheFirstCommit) {
  TempRepo repo;
  repo.write("a b.txt", "a");
  repo.write("ñ/x", "x");
  // A name with a space and a non-ASCII folder each reach git as separate arguments.
  ASSERT_TRUE(Stage({}, repo.dir(), {"a b.txt", "ñ/x"}));
  EXPECT_EQ(changes(repo), (V{"A. a b.txt", "A. ñ/x"}));
  // Nothing to restore from yet: the paths leave the index instead.
  ASSERT_TRUE(Unstage({}, repo.dir(), {"ñ/x"}));
  // Only the given path becomes untracked; "a b.txt" stays added.
  EXPECT_EQ(changes(repo), (V{"A. a b.txt", "?? ñ/x"}));
  // An empty revision reads the index. HEAD does not exist yet, so Show gives "" instead of
  // failing.
  EXPECT_EQ(Show({}, repo.dir(), "", "a b.txt"), "a");
  EXPECT_EQ(Show({}, repo.dir(), "HEAD", "a b.txt"), "");

  auto bad = Stage({}, repo.dir(), {"missing"});
  ASSERT_FALSE(bad);
  // The failure carries git's own standard error text.
  EXPECT_NE(bad.error().text.find("did not match any files"), std::string::npos)
      << bad.error().text;
}

TEST(GitOps, StageUnstageDiscardWithHistory) {
  TempRepo repo;
  repo.write("keep.txt", "keep\n");
  repo.write("old.txt", "old\n");
  repo.write("same.txt", "same\n");
  ASSERT_TRUE(Stage({}, repo.dir(), {"."}));
  ASSERT_TRUE(Commit({}, repo.dir(), "base", false));

  repo.write("keep.txt", "changed\n");
  ASSERT_TRUE(Stage({}, repo.dir(), {"keep.txt"}));
  // With a HEAD, restore --staged succeeds, so the change stays only in the worktree (".M").
  ASSERT_TRUE(Unstage({}, repo.dir(), {"keep.txt"}));
  EXPECT_EQ(changes(repo), (V{".M keep.txt"}));
  EXPECT_EQ(Show({}, repo.dir(), "HEAD", "keep.txt"), "keep\n");

  repo.git({"mv", "old.txt", "new.txt"});
  repo.write("added.txt", "a");
  repo.git({"add", "added.txt"});
  repo.write("untracked.txt", "u");
  EXPECT_EQ(changes(repo), (V{"A. added.txt", ".M keep.txt", "R. new.txt", "?? untracked.txt"}));
  // same.txt is unchanged and "nowhere" does not exist. Neither is in the status, so both are
  // ignored and Discard still succeeds.
  ASSERT_TRUE(
      Discard({}, repo.dir(),
              {"keep.txt", "new.txt", "added.txt", "untracked.txt", "same.txt", "nowhere"}));
  EXPECT_EQ(changes(repo), V{});
  EXPECT_EQ(repo.read("keep.txt"), "keep\n");
  // Undoing the rename brought old.txt back with HEAD's content.
  EXPECT_EQ(repo.read("old.txt"), "old\n");
  EXPECT_FALSE(repo.exists("new.txt"));
  EXPECT_FALSE(repo.exists("added.txt"));
  EXPECT_FALSE(repo.exists("untracked.txt"));

  // Not a repository: the status's error comes back.
  TempRepo none(false);
  auto st = Discard({}, none.dir(), {"x"});
  ASSERT_FALSE(st);
  // GetStatus's notRepository error passes through TV_TRY unchanged.
  EXPECT_TRUE(isNotRepository(st.error()));
}

TEST(GitOps, CommitMessagesAndAmend) {
  TempRepo repo;
  repo.write("f", "1");
  ASSERT_TRUE(Stage({}, repo.dir(), {"f"}));
  // Quotes, $HOME, backticks and a blank line would be changed by a shell. They go through
  // standard input, so the commit keeps them exactly.
  const std::string message = "Say \"hi\" and 'bye'\n\nA second paragraph\nwith $HOME and `x`\n";
  auto report = Commit({}, repo.dir(), message, false);
  ASSERT_TRUE(report) << report.error().text;
  EXPECT_TRUE(report->starts_with("[main (root-commit) ")) << *report;
  EXPECT_EQ(report->find('\n'), std::string::npos);
  // git log's %B output ends with one extra line break after the message.
  EXPECT_EQ(repo.git({"log", "-1", "--format=%B"}), message + "\n");

  // Amending replaces the only commit, so the log shows a single subject.
  ASSERT_TRUE(Commit({}, repo.dir(), "Replaced", true));
  EXPECT_EQ(repo.git({"log", "--format=%s"}), "Replaced\n");

  // Nothing is staged, so git refuses and its text is returned.
  auto nothing = Commit({}, repo.dir(), "empty", false);
  ASSERT_FALSE(nothing);
  EXPECT_NE(nothing.error().text.find("nothing to commit"), std::string::npos)
      << nothing.error().text;
}

TEST(GitOps, ShowRevisions) {
  TempRepo repo;
  repo.write("f", "one");
  repo.git({"add", "f"});
  repo.commit("one");
  repo.write("f", "two");
  repo.git({"commit", "-qam", "two"});
  repo.write("new", "n");
  EXPECT_EQ(Show({}, repo.dir(), "HEAD", "f"), "two");
  EXPECT_EQ(Show({}, repo.dir(), "HEAD^", "f"), "one");
  // "new" is untracked: it is missing from HEAD and from the index alike, so both give "".
  EXPECT_EQ(Show({}, repo.dir(), "HEAD", "new"), "");
  EXPECT_EQ(Show({}, repo.dir(), "", "new"), "");
  // "0000000" names no object, and that error is one of the missing-file texts.
  EXPECT_EQ(Show({}, repo.dir(), "0000000", "f"), "");
  // Other failures are reported.
  auto bad = Show({}, repo.dir(), "HEAD", "../outside");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().text.find("outside repository"), std::string::npos) << bad.error().text;
}

TEST(GitOps, BranchesCheckoutAndRemotes) {
  TempRepo bare(true, true);
  TempRepo repo;
  repo.write("f", "1");
  repo.git({"add", "f"});
  repo.commit("first");
  repo.git({"remote", "add", "origin", bare.dir()});

  // Publishing pushes the branch under its own name and makes it the upstream.
  auto push = RemoteLine(repo.dir(), "push", true, HostOs::posix);
  ASSERT_TRUE(push);
  // Publishing on a POSIX host gives the assignment prefix and push -u.
  EXPECT_EQ(*push, "GIT_TERMINAL_PROMPT=0 git push -u origin HEAD");
  auto out = env::Output(WindowsEnv, {}, repo.dir(), *push);
  ASSERT_TRUE(out.status) << out.text;
  EXPECT_EQ(GetStatus({}, repo.dir())->upstream, "origin/main");

  // A feature branch that only the remote has, from a second clone.
  TempRepo other(false);
  other.git({"clone", "-q", bare.dir(), "."});
  other.git({"switch", "-q", "-c", "feature"});
  other.write("g", "2");
  other.git({"add", "g"});
  other.commit("on feature");
  other.git({"push", "-q", "-u", "origin", "feature"});
  other.git({"switch", "-q", "main"});
  other.write("f", "changed upstream");
  other.git({"commit", "-qam", "upstream change"});
  other.git({"push", "-q"});

  out = env::Output(WindowsEnv, {}, repo.dir(),
                    *RemoteLine(repo.dir(), "fetch", false, HostOs::posix));
  ASSERT_TRUE(out.status) << out.text;
  auto st = GetStatus({}, repo.dir());
  // fetch only updates remote refs, so the upstream commit counts as one behind until the pull.
  EXPECT_EQ(st->behind, 1);
  out = env::Output(WindowsEnv, {}, repo.dir(),
                    *RemoteLine(repo.dir(), "pull", false, HostOs::posix));
  ASSERT_TRUE(out.status) << out.text;
  EXPECT_EQ(repo.read("f"), "changed upstream");

  auto branches = Branches({}, repo.dir());
  ASSERT_TRUE(branches) << branches.error().text;
  std::vector<std::string> names;
  for (const auto& b : *branches)
    names.push_back(b.name + (b.remote ? " remote" : "") + (b.current ? " *" : ""));
  std::ranges::sort(names);  // same-second commits have no settled order
  EXPECT_EQ(names, (V{"main *", "origin/feature remote", "origin/main remote"}));
  for (const auto& b : *branches) {
    if (b.name == "main") {
      EXPECT_EQ(b.upstream, "origin/main");
    }
    if (b.name == "origin/feature") {
      EXPECT_EQ(b.subject, "on feature");
    }
    EXPECT_FALSE(b.when.empty());
  }

  // The remote branch becomes a local one of the same name, tracking it.
  ASSERT_TRUE(Checkout({}, repo.dir(), "origin/feature", true));
  st = GetStatus({}, repo.dir());
  EXPECT_EQ(st->branch, "feature");
  EXPECT_EQ(st->upstream, "origin/feature");
  ASSERT_TRUE(Checkout({}, repo.dir(), "main", false));
  ASSERT_TRUE(CreateBranch({}, repo.dir(), "topic"));
  EXPECT_EQ(GetStatus({}, repo.dir())->branch, "topic");
  // An existing name fails with git's error.
  auto exists = CreateBranch({}, repo.dir(), "main");
  ASSERT_FALSE(exists);
  EXPECT_NE(exists.error().text.find("already exists"), std::string::npos) << exists.error().text;
  EXPECT_FALSE(Checkout({}, repo.dir(), "no-such", false));
  // Without a remote branch of that name either, the tracking fallback's error comes back.
  EXPECT_FALSE(Checkout({}, repo.dir(), "origin/no-such", true));

  auto bad = RemoteLine(repo.dir(), "rebase", false, HostOs::posix);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, R"(unknown git operation "rebase")");
  // A drive path on a Windows host gets cmd.exe's form with set and &&.
  EXPECT_EQ(RemoteLine(R"(C:\src)", "fetch", false, HostOs::windows),
            "set GIT_TERMINAL_PROMPT=0&& git fetch --all --prune");
  EXPECT_EQ(RemoteLine(R"(\\wsl$\Ubuntu\src)", "pull", false, HostOs::windows),
            "GIT_TERMINAL_PROMPT=0 git pull");
}

TEST(GitOps, LogAndCommitFiles) {
  TempRepo repo;
  // The first Log run fails, and hasHead finds no HEAD, so the result is [] rather than an error.
  EXPECT_EQ(Log({}, repo.dir(), "", 10)->size(), 0u);  // no commits: [] and no error

  repo.write("a.txt", "alpha alpha alpha alpha\n");
  repo.write("b.txt", "b");
  repo.git({"add", "."});
  repo.commit("first");
  repo.git({"mv", "a.txt", "renamed.txt"});
  repo.write("b.txt", "bb");
  repo.git({"commit", "-qam", "second: rename"});

  auto log = Log({}, repo.dir(), "", 10);
  ASSERT_TRUE(log) << log.error().text;
  ASSERT_EQ(log->size(), 2u);
  EXPECT_EQ((*log)[0].subject, "second: rename");
  EXPECT_EQ((*log)[0].hash, trim(repo.git({"rev-parse", "HEAD"})));
  // The short hash is a prefix of the full one.
  EXPECT_TRUE((*log)[0].hash.starts_with((*log)[0].short_));
  EXPECT_EQ((*log)[0].author, "Ana Test");
  EXPECT_EQ((*log)[0].date.size(), 16u);
  EXPECT_EQ((*log)[0].date[10], ' ');
  // -n caps the count.
  EXPECT_EQ(Log({}, repo.dir(), "", 1)->size(), 1u);
  // A file's history follows it across the rename.
  auto followed = Log({}, repo.dir(), "renamed.txt", 10);
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->size(), 2u);

  // Newest first, so [1] is the first commit, whose files --root lists as "A".
  auto first = CommitFiles({}, repo.dir(), (*log)[1].hash);
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(*first, (std::vector<File>{{repo.path("a.txt"), "a.txt", "", "A", ".", false},
                                       {repo.path("b.txt"), "b.txt", "", "A", ".", false}}));
  auto second = CommitFiles({}, repo.dir(), (*log)[0].hash);
  ASSERT_TRUE(second);
  // The rename keeps its old path in origRel and its letter "R" in index.
  EXPECT_EQ(*second, (std::vector<File>{
                         {repo.path("b.txt"), "b.txt", "", "M", ".", false},
                         {repo.path("renamed.txt"), "renamed.txt", "a.txt", "R", ".", false}}));
  // An unknown revision makes diff-tree fail, and the error is returned.
  EXPECT_FALSE(CommitFiles({}, repo.dir(), "nonsense"));
}

TEST(GitOps, Init) {
  TempRepo folder(false);
  // Before Init, the status carries the notRepository error.
  EXPECT_TRUE(isNotRepository(GetStatus({}, folder.dir()).error()));
  ASSERT_TRUE(Init({}, folder.dir()));
  auto st = GetStatus({}, folder.dir());
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_EQ(st->branch, "main");
  // Init fails for a folder that does not exist.
  EXPECT_FALSE(Init({}, folder.path("missing/deeper")));
}

}  // namespace
}  // namespace tv::git
