// Bound operations of version control: each forwards to src/git with the application's
// context, so shutdown ends any git still running.
#include "app/git_service.hpp"
#include "git/git.hpp"
#include "git/ops.hpp"

namespace tv::app {

// GitShow lists the folder and the relative path but not the revision. GitCheckout and
// GitCreateBranch list only the folder, since a branch name is not a path.
void GitService::bind(Catalogue& c) {
  c.add("GitStatus", *this, &GitService::GitStatus, {0});
  c.add("GitShow", *this, &GitService::GitShow, {0, 2});
  c.add("GitStage", *this, &GitService::GitStage, {0, 1});
  c.add("GitUnstage", *this, &GitService::GitUnstage, {0, 1});
  c.add("GitDiscard", *this, &GitService::GitDiscard, {0, 1});
  c.add("GitCommit", *this, &GitService::GitCommit, {0});
  c.add("GitBranches", *this, &GitService::GitBranches, {0});
  c.add("GitCheckout", *this, &GitService::GitCheckout, {0});
  c.add("GitCreateBranch", *this, &GitService::GitCreateBranch, {0});
  c.add("GitLog", *this, &GitService::GitLog, {0, 1});
  c.add("GitCommitFiles", *this, &GitService::GitCommitFiles, {0});
  c.add("GitInit", *this, &GitService::GitInit, {0});
  c.add("GitRemote", *this, &GitService::GitRemote, {0});
}

// The not-a-repository error is the only one turned into success. For example, a folder outside
// any repository gives an empty optional, while any other git failure reaches the page as an
// error.
Result<std::optional<git::Status>> GitService::GitStatus(const std::string& folder) {
  auto st = git::GetStatus(root_, folder);
  if (!st) {
    if (git::isNotRepository(st.error())) return std::nullopt;
    return fail(st.error());
  }
  // Moving the status out avoids copying it into the result.
  return std::move(*st);
}

Result<std::string> GitService::GitShow(const std::string& folder, const std::string& revision,
                                        const std::string& rel) {
  return git::Show(root_, folder, revision, rel);
}

// Stage, unstage and discard act on the listed paths inside the folder's repository. An empty list
// is passed on as it is.
Status GitService::GitStage(const std::string& folder, const std::vector<std::string>& paths) {
  return git::Stage(root_, folder, paths);
}

Status GitService::GitUnstage(const std::string& folder, const std::vector<std::string>& paths) {
  return git::Unstage(root_, folder, paths);
}

Status GitService::GitDiscard(const std::string& folder, const std::vector<std::string>& paths) {
  return git::Discard(root_, folder, paths);
}

Result<std::string> GitService::GitCommit(const std::string& folder, const std::string& message,
                                          bool amend) {
  return git::Commit(root_, folder, message, amend);
}

Result<std::vector<git::Branch>> GitService::GitBranches(const std::string& folder) {
  return git::Branches(root_, folder);
}

Status GitService::GitCheckout(const std::string& folder, const std::string& branch, bool remote) {
  return git::Checkout(root_, folder, branch, remote);
}

Status GitService::GitCreateBranch(const std::string& folder, const std::string& name) {
  return git::CreateBranch(root_, folder, name);
}

// The relative path narrows the log to one file, and max is handed to git::Log unchanged.
Result<std::vector<git::LogEntry>> GitService::GitLog(const std::string& folder,
                                                      const std::string& rel, int max) {
  return git::Log(root_, folder, rel, max);
}

// The files touched by one commit, named by its identifier.
Result<std::vector<git::File>> GitService::GitCommitFiles(const std::string& folder,
                                                          const std::string& commit) {
  return git::CommitFiles(root_, folder, commit);
}

// Creates a repository in the folder through git, under the application context.
Status GitService::GitInit(const std::string& folder) {
  return git::Init(root_, folder);
}

// Push, pull and fetch can take long and their output interests the user, so they stream into
// the run panel like any run, replacing the one in progress.
Status GitService::GitRemote(const std::string& folder, const std::string& operation,
                             bool publish) {
  // An unknown operation fails here, before any run starts or the current run is replaced. The
  // command then runs in the folder, in the environment that git::EnvFor derives from it.
  const std::string line = TV_TRY(git::RemoteLine(folder, operation, publish));
  return runs_.stream(git::EnvFor(folder), folder, line);
}

}  // namespace tv::app
