// Bound operations of version control: each forwards to src/git with the application's
// context, so shutdown ends any git still running.
#include "app/app.hpp"
#include "git/git.hpp"
#include "git/ops.hpp"

namespace tv::app {

Result<std::optional<git::Status>> App::GitStatus(const std::string& folder) {
  auto st = git::GetStatus(root_, folder);
  if (!st) {
    if (git::isNotRepository(st.error())) return std::nullopt;
    return fail(st.error());
  }
  return std::move(*st);
}

Result<std::string> App::GitShow(const std::string& folder, const std::string& revision,
                                 const std::string& rel) {
  return git::Show(root_, folder, revision, rel);
}

Status App::GitStage(const std::string& folder, const std::vector<std::string>& paths) {
  return git::Stage(root_, folder, paths);
}

Status App::GitUnstage(const std::string& folder, const std::vector<std::string>& paths) {
  return git::Unstage(root_, folder, paths);
}

Status App::GitDiscard(const std::string& folder, const std::vector<std::string>& paths) {
  return git::Discard(root_, folder, paths);
}

Result<std::string> App::GitCommit(const std::string& folder, const std::string& message,
                                   bool amend) {
  return git::Commit(root_, folder, message, amend);
}

Result<std::vector<git::Branch>> App::GitBranches(const std::string& folder) {
  return git::Branches(root_, folder);
}

Status App::GitCheckout(const std::string& folder, const std::string& branch, bool remote) {
  return git::Checkout(root_, folder, branch, remote);
}

Status App::GitCreateBranch(const std::string& folder, const std::string& name) {
  return git::CreateBranch(root_, folder, name);
}

Result<std::vector<git::LogEntry>> App::GitLog(const std::string& folder, const std::string& rel,
                                               int max) {
  return git::Log(root_, folder, rel, max);
}

Result<std::vector<git::File>> App::GitCommitFiles(const std::string& folder,
                                                   const std::string& commit) {
  return git::CommitFiles(root_, folder, commit);
}

Status App::GitInit(const std::string& folder) {
  return git::Init(root_, folder);
}

// Push, pull and fetch can take long and their output interests the user, so they stream into
// the run panel like any run, replacing the one in progress.
Status App::GitRemote(const std::string& folder, const std::string& operation, bool publish) {
  const std::string line = TV_TRY(git::RemoteLine(folder, operation, publish));
  return runner_.Start(git::EnvFor(folder), folder, line,
                       [this](const runner::Event& e) { emitRun(e); });
}

}  // namespace tv::app
