/*
 * Carries out the repository operations by building git argument lists for run and shaping what
 * git prints. Lists of paths always follow a "--", so a name is never read as an option. Commands
 * whose output is parsed ask git for NUL- or record-separated fields and cut them with split. No
 * state is kept between calls. Unstage and Discard choose their git commands from a HEAD check or
 * a status taken during the call.
 */
#include "git/ops.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "base/text.hpp"
#include "env/decode.hpp"

namespace tv::git {
namespace {

// Takes args by value and appends the paths after the fixed options, which end with "--" in every
// caller.
std::vector<std::string> with(std::vector<std::string> args, const Paths& paths) {
  args.insert(args.end(), paths.begin(), paths.end());
  return args;
}

// Drops the output of a successful run and keeps only success or the run's error.
tv::Status done(const Result<std::string>& r) {
  if (!r) return fail(r.error());
  return {};
}

// Whether the repository has a commit yet.
bool hasHead(const Context& ctx, std::string_view folder) {
  // With --verify -q, git fails quietly when HEAD does not resolve, as happens before the first
  // commit.
  return run(ctx, folder, std::nullopt, {"rev-parse", "--verify", "-q", "HEAD"}).has_value();
}

// Keeps empty pieces: "a\0\0b" gives "a", "", "b", and "" gives one empty piece, so callers check
// the count.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

}  // namespace

tv::Status Stage(const Context& ctx, std::string_view folder, const Paths& paths) {
  return done(run(ctx, folder, std::nullopt, with({"add", "-A", "--"}, paths)));
}

tv::Status Unstage(const Context& ctx, std::string_view folder, const Paths& paths) {
  auto restored = run(ctx, folder, std::nullopt, with({"restore", "--staged", "--"}, paths));
  // rm --cached runs only when restore failed and there is no HEAD. A failure in a repository that
  // has commits is returned as it is, and -r lets whole folders leave the index.
  if (restored || hasHead(ctx, folder)) return done(restored);
  return done(run(ctx, folder, std::nullopt, with({"rm", "--cached", "-r", "-q", "--"}, paths)));
}

tv::Status Discard(const Context& ctx, std::string_view folder, const Paths& paths) {
  // Each path gets the command its state needs. Paths missing from the status, whether unchanged
  // or unknown, match nothing and are skipped. Outside a repository the status's error is
  // returned.
  const auto st = TV_TRY(GetStatus(ctx, folder));
  Paths untracked, added, restore;
  for (const auto& f : st.files) {
    if (std::ranges::find(paths, f.rel) == paths.end()) continue;
    if (f.index == "?") {
      untracked.push_back(f.rel);
    } else if (f.index == "A") {
      added.push_back(f.rel);
    } else {
      restore.push_back(f.rel);
      // For a rename the old path is restored as well, so HEAD's file returns at origRel while the
      // new path leaves both index and worktree.
      if (!f.origRel.empty()) restore.push_back(f.origRel);
    }
  }
  // The runs go in order (restore, then rm -f for index "A", then clean for untracked), and the
  // first failure stops the rest.
  if (!restore.empty())
    TV_TRY(run(ctx, folder, std::nullopt,
               with({"restore", "--source=HEAD", "--staged", "--worktree", "--"}, restore)));
  if (!added.empty()) TV_TRY(run(ctx, folder, std::nullopt, with({"rm", "-f", "-q", "--"}, added)));
  if (!untracked.empty())
    TV_TRY(run(ctx, folder, std::nullopt, with({"clean", "-f", "-q", "--"}, untracked)));
  return {};
}

Result<std::string> Commit(const Context& ctx, std::string_view folder, std::string_view message,
                           bool amend) {
  // With -F -, git reads the message from standard input, so it is passed to run unchanged with no
  // quoting.
  std::vector<std::string> args{"commit", "-F", "-"};
  if (amend) args.push_back("--amend");
  const auto out = TV_TRY(run(ctx, folder, message, std::move(args)));
  const auto report = trim(out);
  // Only the first line of the trimmed report is kept, the bracketed summary line.
  return std::string(report.substr(0, report.find('\n')));
}

Result<std::vector<Branch>> Branches(const Context& ctx, std::string_view folder) {
  // Sorted newest committer date first. Each ref is one line of five fields separated by NUL bytes
  // (%00).
  const auto out = TV_TRY(run(
      ctx, folder, std::nullopt,
      {"for-each-ref", "--sort=-committerdate",
       "--format=%(refname)%00%(HEAD)%00%(upstream:short)%00%(committerdate:relative)%00%(subject)",
       "refs/heads", "refs/remotes"}));
  std::vector<Branch> branches;
  const auto text = trim(out);
  if (text.empty()) return branches;
  for (const auto line : split(text, '\n')) {
    const auto f = split(line, '\0');
    // Skips short lines and symbolic refs ending in /HEAD, such as a remote's default-branch
    // pointer.
    if (f.size() < 5 || f[0].ends_with("/HEAD")) continue;
    Branch b{.current = f[1] == "*",
             .upstream = std::string(f[2]),
             .when = std::string(f[3]),
             .subject = std::string(f[4])};
    if (f[0].starts_with("refs/heads/")) {
      // 11 and 13 are the lengths of "refs/heads/" and "refs/remotes/", so
      // "refs/remotes/origin/main" becomes "origin/main" with remote set.
      b.name = std::string(f[0].substr(11));
    } else {
      b.name = std::string(f[0].starts_with("refs/remotes/") ? f[0].substr(13) : f[0]);
      b.remote = true;
    }
    branches.push_back(std::move(b));
  }
  return branches;
}

tv::Status Checkout(const Context& ctx, std::string_view folder, std::string_view name,
                    bool remote) {
  if (!remote) return done(run(ctx, folder, std::nullopt, {"switch", std::string(name)}));
  const auto slash = name.find('/');
  // Splits at the first slash, so "origin/feature" gives "feature", and a name without a slash is
  // used whole.
  const auto local = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (run(ctx, folder, std::nullopt, {"switch", std::string(local)})) return {};
  // The first switch's error is dropped, and only this fallback's error can be returned.
  return done(run(ctx, folder, std::nullopt, {"switch", "--track", std::string(name)}));
}

tv::Status CreateBranch(const Context& ctx, std::string_view folder, std::string_view name) {
  return done(run(ctx, folder, std::nullopt, {"switch", "-c", std::string(name)}));
}

Result<std::vector<LogEntry>> Log(const Context& ctx, std::string_view folder, std::string_view rel,
                                  int max) {
  // Each commit is five %x00-separated fields ended by %x1e. The date format always yields 16
  // characters, with a space at index 10.
  std::vector<std::string> args{"log", "-n", std::to_string(max), "--date=format:%Y-%m-%d %H:%M",
                                "--format=%H%x00%h%x00%an%x00%ad%x00%s%x1e"};
  if (!rel.empty()) args.insert(args.end(), {"--follow", "--", std::string(rel)});
  auto out = run(ctx, folder, std::nullopt, std::move(args));
  std::vector<LogEntry> entries;
  if (!out) {
    // A failure without HEAD means no commits yet, which gives an empty list.
    if (!hasHead(ctx, folder)) return entries;
    return fail(out.error());
  }
  for (const auto piece : split(*out, '\x1e')) {
    // trim removes the line break git prints between records. The piece after the last %x1e trims
    // to one empty field, and the count check drops it.
    const auto f = split(trim(piece), '\0');
    if (f.size() != 5) continue;
    entries.push_back({std::string(f[0]), std::string(f[1]), std::string(f[2]), std::string(f[3]),
                       std::string(f[4])});
  }
  return entries;
}

Result<std::vector<File>> CommitFiles(const Context& ctx, std::string_view folder,
                                      std::string_view commit) {
  // With -z, status letters and paths come as NUL-separated pieces. -M reports renames, and --root
  // lists a first commit's files as added.
  const auto out = TV_TRY(run(ctx, folder, std::nullopt,
                              {"diff-tree", "--no-commit-id", "-r", "-M", "--name-status", "-z",
                               "--root", std::string(commit)}));
  std::vector<File> files;
  std::string_view text = out;
  // Without this, split would yield a final empty piece.
  if (text.ends_with('\0')) text.remove_suffix(1);
  if (text.empty()) return files;
  const auto p = split(text, '\0');
  for (std::size_t i = 0; i + 1 < p.size();) {
    const auto status = p[i];
    // Only the first letter of the status is kept, so a rename's "R" plus score becomes "R". Work
    // is "." for every entry.
    File f{.index = std::string(status.substr(0, 1)), .work = "."};
    if (status.starts_with('R') || status.starts_with('C')) {
      // R and C carry the old path and then the new one; a record cut short ends the loop.
      if (i + 2 >= p.size()) break;
      f.origRel = std::string(p[i + 1]);
      f.rel = std::string(p[i + 2]);
      i += 3;
    } else {
      f.rel = std::string(p[i + 1]);
      i += 2;
    }
    f.path = joinRel(folder, f.rel);
    files.push_back(std::move(f));
  }
  return files;
}

Result<std::string> Show(const Context& ctx, std::string_view folder, std::string_view revision,
                         std::string_view rel) {
  auto out =
      run(ctx, folder, std::nullopt, {"show", std::string(revision) + ":" + std::string(rel)});
  if (out) return out;
  // A file missing at that revision is an empty side of a comparison, not a failure.
  static constexpr std::string_view missing[] = {
      "does not exist", "exists on disk, but not in", "invalid object name",
      "bad revision",   "unknown revision",           "not in the index"};
  for (const auto m : missing)
    if (out.error().text.find(m) != std::string::npos) return std::string();
  return out;
}

tv::Status Init(const Context& ctx, std::string_view folder) {
  return done(run(ctx, folder, std::nullopt, {"init"}));
}

Result<std::string> RemoteLine(std::string_view folder, std::string_view op, bool publish,
                               platform::HostOs host) {
  std::string line;
  if (op == "fetch")
    line = "git fetch --all --prune";
  else if (op == "pull")
    line = "git pull";
  else if (op == "push")
    line = publish ? "git push -u origin HEAD" : "git push";
  else
    return fail("unknown git operation " + quote(op), Errc::invalid_argument);
  // cmd.exe's syntax on a Windows host (no space before the ampersands); a POSIX shell's
  // assignment prefix for WSL and for other hosts.
  if (!EnvFor(folder).isWSL() && host == platform::HostOs::windows)
    return "set GIT_TERMINAL_PROMPT=0&& " + line;
  return "GIT_TERMINAL_PROMPT=0 " + line;
}

}  // namespace tv::git
