#pragma once
// Throw-away repositories for the tests: a temporary folder, a fixed identity and a global
// configuration of our own, so the user's settings never leak in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "git/git.hpp"
#include "testing/temp_folder.hpp"

namespace tv::git::testing {

namespace fs = std::filesystem;

inline void useOwnConfig() {
  static const tv::test::TempFolder folder("git-config");
  static const std::string config =
      folder.put("gitconfig",
                 "[user]\n\tname = Ana Test\n\temail = ana@example.com\n"
                 "[init]\n\tdefaultBranch = main\n[commit]\n\tgpgsign = false\n");
  ::setenv("GIT_CONFIG_GLOBAL", config.c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
}

class TempRepo {
 public:
  explicit TempRepo(bool init = true, bool bare = false) {
    useOwnConfig();
    if (init) {
      if (bare)
        git({"init", "-q", "--bare"});
      else
        git({"init", "-q"});
    }
  }
  TempRepo(const TempRepo&) = delete;
  TempRepo& operator=(const TempRepo&) = delete;

  std::string dir() const { return dir_.string(); }
  std::string path(const std::string& rel) const { return (dir_ / rel).string(); }

  // git must succeed for the test to mean anything.
  std::string git(std::vector<std::string> args) const {
    auto out = run({}, dir(), std::nullopt, args);
    EXPECT_TRUE(out) << args[0] << ": " << out.error().text;
    return out ? *out : "";
  }
  void write(const std::string& rel, const std::string& text) const { folder_.put(rel, text); }
  std::string read(const std::string& rel) const { return folder_.read(rel); }
  bool exists(const std::string& rel) const { return fs::exists(dir_ / rel); }
  void commit(const std::string& message) const { git({"commit", "-q", "-m", message}); }

 private:
  tv::test::TempFolder folder_{"git"};
  fs::path dir_ = fs::canonical(folder_.path());
};

}  // namespace tv::git::testing
