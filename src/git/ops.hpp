#pragma once
// The operations with which the page changes and inspects a repository. Each is one or a few
// git runs in `folder` (the repository's root as the status gives it); paths are relative to
// that root with forward slashes, as `File::rel` holds them.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "git/git.hpp"

namespace tv::git {

struct Branch {
  std::string name;  // without refs/heads/, or remote/branch for a remote-tracking branch
  bool remote = false;
  bool current = false;
  std::string upstream;
  std::string when;  // git's relative date of the last commit
  std::string subject;

  bool operator==(const Branch&) const = default;
  static constexpr auto jsonFields() {
    return std::tuple{
        json::field("name", &Branch::name),       json::field("remote", &Branch::remote),
        json::field("current", &Branch::current), json::field("upstream", &Branch::upstream),
        json::field("when", &Branch::when),       json::field("subject", &Branch::subject)};
  }
};

struct LogEntry {
  std::string hash;
  std::string short_;
  std::string author;
  std::string date;  // YYYY-MM-DD HH:MM
  std::string subject;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("hash", &LogEntry::hash), json::field("short", &LogEntry::short_),
                      json::field("author", &LogEntry::author),
                      json::field("date", &LogEntry::date),
                      json::field("subject", &LogEntry::subject)};
  }
};

using Paths = std::vector<std::string>;

tv::Status Stage(const Context& ctx, std::string_view folder, const Paths& paths);
// Before the first commit there is nothing to restore from, so the paths leave the index.
tv::Status Unstage(const Context& ctx, std::string_view folder, const Paths& paths);
// Throws away the changes of the given files in index and working tree: untracked and newly
// added files are deleted, a rename is undone at both paths. Paths without changes are ignored.
tv::Status Discard(const Context& ctx, std::string_view folder, const Paths& paths);
// The message goes to git exactly as given; the result is git's one-line report.
Result<std::string> Commit(const Context& ctx, std::string_view folder, std::string_view message,
                           bool amend);

Result<std::vector<Branch>> Branches(const Context& ctx, std::string_view folder);
// A remote branch (remote/name) switches to the local branch of that name, which git creates
// from the remote when it does not exist, and only then to a new tracking branch.
tv::Status Checkout(const Context& ctx, std::string_view folder, std::string_view name,
                    bool remote);
tv::Status CreateBranch(const Context& ctx, std::string_view folder, std::string_view name);

// Newest first, at most `max`; for a path, its history across renames. [] before any commit.
Result<std::vector<LogEntry>> Log(const Context& ctx, std::string_view folder, std::string_view rel,
                                  int max);
Result<std::vector<File>> CommitFiles(const Context& ctx, std::string_view folder,
                                      std::string_view commit);
// The file at a revision ("" the index, "HEAD", "<id>^"); empty text when it does not exist there.
Result<std::string> Show(const Context& ctx, std::string_view folder, std::string_view revision,
                         std::string_view rel);
tv::Status Init(const Context& ctx, std::string_view folder);

// The shell line of a remote operation ("push", "pull", "fetch") for the folder's environment,
// with the variable that stops git from asking for credentials.
Result<std::string> RemoteLine(std::string_view folder, std::string_view op, bool publish,
                               platform::HostOs host = platform::kHostOs);

}  // namespace tv::git
