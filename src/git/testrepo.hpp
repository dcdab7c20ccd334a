#pragma once
// Throw-away repositories for the tests: a temporary folder, a fixed identity and a global
// configuration of our own, so the user's settings never leak in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "git/git.hpp"

namespace tv::git::testing {

namespace fs = std::filesystem;

inline void useOwnConfig() {
  static const fs::path config = [] {
    std::string tmpl = (fs::temp_directory_path() / "tv-git-config-XXXXXX").string();
    const fs::path p = fs::path(::mkdtemp(tmpl.data())) / "gitconfig";
    std::ofstream(p) << "[user]\n\tname = Ana Test\n\temail = ana@example.com\n"
                        "[init]\n\tdefaultBranch = main\n[commit]\n\tgpgsign = false\n";
    return p;
  }();
  ::setenv("GIT_CONFIG_GLOBAL", config.c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
}

class TempRepo {
 public:
  explicit TempRepo(bool init = true, bool bare = false) {
    useOwnConfig();
    std::string tmpl = (fs::temp_directory_path() / "tv-git-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    dir_ = fs::canonical(dir_);
    if (init) {
      if (bare)
        git({"init", "-q", "--bare"});
      else
        git({"init", "-q"});
    }
  }
  ~TempRepo() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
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
  void write(const std::string& rel, const std::string& text) const {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(dir_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& rel) const { return fs::exists(dir_ / rel); }
  void commit(const std::string& message) const { git({"commit", "-q", "-m", message}); }

 private:
  fs::path dir_;
};

}  // namespace tv::git::testing
