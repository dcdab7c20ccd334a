/*
 * Drives the version-control operations through the catalogue that the page calls, so each check
 * covers both git's result and how the JSON arguments are decoded and the answers encoded. The
 * first test uses a bare App and temporary folders for the local operations. The second starts the
 * App on a recording PageEvents shell, because push, pull and fetch answer only through run
 * events. Each remote call clears the recorded events first, so untilExit sees only that one run.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/app.hpp"
#include "app/app_fixture_test.hpp"
#include "app/operations.hpp"
#include "git/testrepo.hpp"

namespace tv::app {
namespace {

namespace bj = boost::json;
using git::testing::TempRepo;

TEST(AppGit, StatusAsThePageSeesIt) {
  App app;
  const Catalogue c = makeCatalogue(app);
  // Serializes a successful answer to compact JSON for exact comparison. A failed call records a
  // failure naming the op and its error, then yields an empty string, so the expectations after it
  // fail instead of crashing.
  auto call = [&](const char* op, bj::array args) {
    auto r = c.call(op, args);
    EXPECT_TRUE(r) << op << ": " << (r ? "" : r.error());
    return r ? bj::serialize(*r) : std::string();
  };

  // With false, the folder has no repository; GitStatus turns git's not-a-repository error into an
  // empty optional, which reaches the page as null rather than as an error.
  TempRepo none(false);
  EXPECT_EQ(call("GitStatus", {bj::value(none.dir())}), "null");

  TempRepo repo;
  // A fresh repository reports branch main, an empty head, no upstream, zero ahead and behind, and
  // no files, with the environment in its windows form.
  EXPECT_EQ(call("GitStatus", {bj::value(repo.dir())}),
            R"({"root":)" + bj::serialize(bj::value(repo.dir())) +
                R"(,"env":{"kind":"windows","distro":""},"branch":"main","head":"",)"
                R"("upstream":"","ahead":0,"behind":0,"files":[]})");

  // The operations decode the page's arguments and encode their answers.
  const bj::value dir(repo.dir());
  // Before the first commit, the log and the branch list are empty arrays, not errors.
  EXPECT_EQ(call("GitLog", {dir, bj::value(""), bj::value(20)}), "[]");
  EXPECT_EQ(call("GitBranches", {dir}), "[]");
  repo.write("a", "text");
  EXPECT_EQ(call("GitStage", {dir, bj::array{bj::value("a")}}), "null");
  // With an empty revision, the content of the file just staged comes back as a JSON string.
  EXPECT_EQ(call("GitShow", {dir, bj::value(""), bj::value("a")}), R"("text")");
  const std::string report = call("GitCommit", {dir, bj::value("first"), bj::value(false)});
  // Only the prefix of git's commit report is fixed, because the hash after it differs on each
  // run.
  EXPECT_TRUE(report.starts_with(R"("[main (root-commit) )")) << report;
  EXPECT_NE(call("GitLog", {dir, bj::value("a"), bj::value(5)}).find(R"("subject":"first")"),
            std::string::npos);
  EXPECT_EQ(call("GitCreateBranch", {dir, bj::value("topic")}), "null");
  EXPECT_EQ(call("GitCheckout", {dir, bj::value("main"), bj::value(false)}), "null");
  // Checking out a branch that does not exist makes the call itself fail.
  EXPECT_FALSE(c.call("GitCheckout", bj::array{dir, bj::value("nope"), bj::value(false)}));
}

// Push, pull and fetch against a real bare remote: each is the one streamed run, and what git
// thinks of it shows only in the run's events.
TEST(AppGit, RemoteOperationsStreamAsTheRun) {
  // The App must be started on a shell here, because GitRemote's output arrives only as run:event
  // records.
  testing::PageEvents shell;
  App app;
  app.startup(shell);
  const Catalogue c = makeCatalogue(app);
  auto remote = [&](const std::string& dir, const char* op, bool publish) {
    shell.clear();
    auto r = c.call("GitRemote", bj::array{bj::value(dir), bj::value(op), bj::value(publish)});
    EXPECT_TRUE(r) << op << ": " << (r ? "" : r.error());
    return shell.untilExit();
  };
  auto status = [&](const std::string& dir) {
    return c.call("GitStatus", bj::array{bj::value(dir)}).value();
  };

  TempRepo origin(true, true);
  TempRepo repo;
  repo.write("a", "one\n");
  repo.git({"add", "a"});
  repo.commit("first");
  repo.git({"remote", "add", "origin", origin.dir()});

  // Publishing pushes with -u. The first record is the command line with its environment label and
  // the variable that turns off git's prompt. Afterwards origin's main equals repo's HEAD, and the
  // status shows the new upstream.
  auto events = remote(repo.dir(), "push", true);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().at("data"), "[Linux] GIT_TERMINAL_PROMPT=0 git push -u origin HEAD\n");
  EXPECT_EQ(events.back().at("exitCode"), 0);
  EXPECT_EQ(origin.git({"rev-parse", "main"}), repo.git({"rev-parse", "HEAD"}));
  EXPECT_EQ(status(repo.dir()).at("upstream"), "origin/main");

  // Someone else pushes; fetch sees it, pull brings it in.
  TempRepo other(false);
  other.git({"clone", "-q", origin.dir(), "."});
  other.write("b", "two\n");
  other.git({"add", "b"});
  other.commit("second");
  other.git({"push", "-q"});
  // After the other clone pushes, fetch alone leaves repo one commit behind; pull brings behind
  // back to 0 and writes b to disk.
  EXPECT_EQ(remote(repo.dir(), "fetch", false).back().at("exitCode"), 0);
  EXPECT_EQ(status(repo.dir()).at("behind"), 1);
  EXPECT_EQ(remote(repo.dir(), "pull", false).back().at("exitCode"), 0);
  EXPECT_EQ(status(repo.dir()).at("behind"), 0);
  EXPECT_EQ(repo.read("b"), "two\n");

  // A branch without an upstream cannot be pushed unpublished: git's failure is the run's exit
  // code and its message the run's output, while the call itself succeeded.
  repo.git({"switch", "-q", "-c", "topic"});
  events = remote(repo.dir(), "push", false);
  EXPECT_NE(events.back().at("exitCode"), 0);
  std::string errors;
  for (const auto& e : events)
    if (e.at("stream") == "stderr") errors += e.at("data").as_string();
  EXPECT_NE(errors.find("no upstream branch"), std::string::npos) << errors;

  // Clearing first lets the last check show that an unknown operation starts no run: RemoteLine
  // fails before runner_.Start is reached.
  shell.clear();
  auto bad =
      c.call("GitRemote", bj::array{bj::value(repo.dir()), bj::value("sync"), bj::value(false)});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), R"(unknown git operation "sync")");
  EXPECT_TRUE(shell.runEvents().empty());
  // Shuts down with the same shell before the shell and the App leave scope.
  app.shutdown(shell);
}

}  // namespace
}  // namespace tv::app
