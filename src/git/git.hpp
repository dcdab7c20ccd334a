#pragma once
// Version control through the git program: every call is one or a few runs of git in the
// repository's folder, with options that keep its output machine-readable and environment
// variables that stop it from ever waiting for a password. Nothing here reads repository
// files itself, and nothing keeps state between calls.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/context.hpp"
#include "base/env_record.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "platform/host.hpp"

namespace tv::git {

// One changed file of the status, or of a commit.
struct File {
  std::string path;     // absolute, in the form the page uses for files of this repository
  std::string rel;      // relative to the root as git prints it (forward slashes)
  std::string origRel;  // previous path of a rename or copy
  std::string index;    // X of git's XY code, "?" when untracked
  std::string work;     // Y of the XY code, "?" when untracked
  bool conflict = false;

  bool operator==(const File&) const = default;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("path", &File::path),
                      json::field("rel", &File::rel),
                      json::field("origRel", &File::origRel, json::Omit::empty),
                      json::field("index", &File::index),
                      json::field("work", &File::work),
                      json::field("conflict", &File::conflict)};
  }
};

// The state of one repository.
struct Status {
  std::string root;
  Env env;
  std::string branch;  // empty when HEAD is detached
  std::string head;    // 7 characters of the HEAD commit; empty before the first commit
  std::string upstream;
  int ahead = 0;
  int behind = 0;
  std::vector<File> files;  // [] for a clean tree

  static constexpr auto jsonFields() {
    return std::tuple{
        json::field("root", &Status::root),         json::field("env", &Status::env),
        json::field("branch", &Status::branch),     json::field("head", &Status::head),
        json::field("upstream", &Status::upstream), json::field("ahead", &Status::ahead),
        json::field("behind", &Status::behind),     json::field("files", &Status::files)};
  }
};

// Every git run but the remote ones ends after this long.
inline constexpr auto kRunLimit = std::chrono::seconds(60);

// The text of the error that marks a folder outside any repository.
inline constexpr std::string_view kNotRepository = "not a git repository";
Error notRepository();
// True for notRepository(), wrapped or not.
bool isNotRepository(const Error& e);

// The environment that runs git for a folder: the distribution of a WSL share path, otherwise
// the host. The path alone decides.
Env EnvFor(std::string_view folder);

// One git run in `folder` with the fixed options and no-prompt variables, bounded by
// kRunLimit under `ctx`. Success is git's standard output unchanged; a failure carries git's
// trimmed standard error (else its output, else the start or exit failure).
Result<std::string> run(const Context& ctx, std::string_view folder,
                        std::optional<std::string_view> input, std::vector<std::string> args);

// A path git printed, in the form the page uses: the share or drive path for WSL; on a
// Windows host backslashes; on other hosts the path as it is.
std::string toWindows(const Env& env, std::string_view path,
                      platform::HostOs host = platform::kHostOs);
// `root` joined with a relative path git printed, by the same rules.
std::string joinRel(std::string_view root, std::string_view rel,
                    platform::HostOs host = platform::kHostOs);

// The top folder of the repository that holds `folder`; notRepository() outside one.
Result<std::string> Root(const Context& ctx, std::string_view folder);

// Reads `git status --porcelain=v2 -z --branch` output. Entries that lack fields fail with
// a clear error rather than being guessed at.
Result<Status> parseStatus(std::string_view out, std::string_view root,
                           platform::HostOs host = platform::kHostOs);
Result<Status> GetStatus(const Context& ctx, std::string_view folder);

}  // namespace tv::git
