#include <gtest/gtest.h>

#include <string>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "git/testrepo.hpp"

namespace tv::app {
namespace {

namespace bj = boost::json;
using git::testing::TempRepo;

TEST(AppGit, StatusAsThePageSeesIt) {
  App app;
  const Catalogue c = makeCatalogue(app);
  auto call = [&](const char* op, bj::array args) {
    auto r = c.call(op, args);
    EXPECT_TRUE(r) << op << ": " << (r ? "" : r.error());
    return r ? bj::serialize(*r) : std::string();
  };

  TempRepo none(false);
  EXPECT_EQ(call("GitStatus", {bj::value(none.dir())}), "null");

  TempRepo repo;
  EXPECT_EQ(call("GitStatus", {bj::value(repo.dir())}),
            R"({"root":)" + bj::serialize(bj::value(repo.dir())) +
                R"(,"env":{"kind":"windows","distro":""},"branch":"main","head":"",)"
                R"("upstream":"","ahead":0,"behind":0,"files":[]})");

  // The operations decode the page's arguments and encode their answers.
  const bj::value dir(repo.dir());
  EXPECT_EQ(call("GitLog", {dir, bj::value(""), bj::value(20)}), "[]");
  EXPECT_EQ(call("GitBranches", {dir}), "[]");
  repo.write("a", "text");
  EXPECT_EQ(call("GitStage", {dir, bj::array{bj::value("a")}}), "null");
  EXPECT_EQ(call("GitShow", {dir, bj::value(""), bj::value("a")}), R"("text")");
  const std::string report = call("GitCommit", {dir, bj::value("first"), bj::value(false)});
  EXPECT_TRUE(report.starts_with(R"("[main (root-commit) )")) << report;
  EXPECT_NE(call("GitLog", {dir, bj::value("a"), bj::value(5)}).find(R"("subject":"first")"),
            std::string::npos);
  EXPECT_EQ(call("GitCreateBranch", {dir, bj::value("topic")}), "null");
  EXPECT_EQ(call("GitCheckout", {dir, bj::value("main"), bj::value(false)}), "null");
  EXPECT_FALSE(c.call("GitCheckout", bj::array{dir, bj::value("nope"), bj::value(false)}));
}

}  // namespace
}  // namespace tv::app
