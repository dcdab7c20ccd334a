#pragma once
// Version control: status and operations of the repository that holds a folder, each with the
// application's context so that shutdown ends any git still running.
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue.hpp"
#include "app/run_service.hpp"
#include "base/context.hpp"
#include "git/ops.hpp"

namespace tv::app {

class GitService {
 public:
  // Push, pull and fetch run as the one streamed run of `runs`.
  GitService(const Context& root, RunService& runs) : root_(root), runs_(runs) {}

  void bind(Catalogue& c);

  // Null (no error) for a folder outside any repository.
  Result<std::optional<git::Status>> GitStatus(const std::string& folder);
  Result<std::string> GitShow(const std::string& folder, const std::string& revision,
                              const std::string& rel);
  Status GitStage(const std::string& folder, const std::vector<std::string>& paths);
  Status GitUnstage(const std::string& folder, const std::vector<std::string>& paths);
  Status GitDiscard(const std::string& folder, const std::vector<std::string>& paths);
  Result<std::string> GitCommit(const std::string& folder, const std::string& message, bool amend);
  Result<std::vector<git::Branch>> GitBranches(const std::string& folder);
  Status GitCheckout(const std::string& folder, const std::string& branch, bool remote);
  Status GitCreateBranch(const std::string& folder, const std::string& name);
  Result<std::vector<git::LogEntry>> GitLog(const std::string& folder, const std::string& rel,
                                            int max);
  Result<std::vector<git::File>> GitCommitFiles(const std::string& folder,
                                                const std::string& commit);
  Status GitInit(const std::string& folder);
  // "push", "pull" or "fetch" as the one streamed run (no time limit); returns once it started.
  Status GitRemote(const std::string& folder, const std::string& operation, bool publish);

 private:
  const Context& root_;
  RunService& runs_;
};

}  // namespace tv::app
