/*
 * Runs git for a folder and turns its answers into paths in the folder's own form. EnvFor picks a
 * WSL distribution when the folder is a WSL UNC path, and the Windows environment otherwise. run
 * executes git there with fixed configuration overrides, a time limit taken from the caller's
 * context, and environment variables that stop interactive credential prompts. Root asks git for
 * the top-level folder and maps a not-a-repository failure to the error that isNotRepository
 * recognises. toWindows and joinRel turn git's slash paths back into paths the editor can open.
 */
#include <algorithm>

#include "base/ascii.hpp"
#include "env/decode.hpp"
#include "env/exec.hpp"
#include "env/winpath.hpp"
#include "env/wslpath.hpp"
#include "git/git.hpp"

namespace tv::git {

Error notRepository() {
  return Error(std::string(kNotRepository), Errc::not_found);
}

// Only the end of the text is checked, so an error that gets context wrapped around it still
// matches, as long as its text still ends with the marker and it keeps the not_found code.
bool isNotRepository(const Error& e) {
  return e.code == Errc::not_found && e.text.ends_with(kNotRepository);
}

Env EnvFor(std::string_view folder) {
  // Drive paths and POSIX paths both fall through to WindowsEnv; only a path that ParseUNC accepts
  // selects a distribution.
  if (auto loc = env::ParseUNC(folder)) return Env{"wsl", loc->distro};
  return WindowsEnv;
}

Result<std::string> run(const Context& ctx, std::string_view folder,
                        std::optional<std::string_view> input, std::vector<std::string> args) {
  // Literal non-ASCII names and no colour codes, whatever the user's configuration says.
  std::vector<std::string> full{"-c", "core.quotepath=false", "-c", "color.ui=false"};
  // The caller's arguments go after the -c pairs, because git takes -c options only before the
  // subcommand.
  full.insert(full.end(), std::make_move_iterator(args.begin()),
              std::make_move_iterator(args.end()));
  // The limited context is derived from the caller's, so a caller that has already cancelled still
  // stops git.
  const Context limited = ctx.withTimeout(kRunLimit);
  auto out = env::Exec(EnvFor(folder), limited, folder, input,
                       {"GIT_TERMINAL_PROMPT=0", "GCM_INTERACTIVE=never"}, "git", full);
  if (!out) return fail(Error(out.error()));
  return std::move(*out);
}

std::string toWindows(const Env& env, std::string_view path, platform::HostOs host) {
  if (env.isWSL()) return env::UNCPath(env.distro, path);
  // For example, "/home/ana/p" in Ubuntu becomes \\wsl.localhost\Ubuntu\home\ana\p, "C:/src/p" on
  // a Windows host becomes C:\src\p, and on a POSIX host the path is kept as is.
  if (host == platform::HostOs::windows) return winpath::fromSlash(path);
  return std::string(path);
}

std::string joinRel(std::string_view root, std::string_view rel, platform::HostOs host) {
  // A share or drive root is a Windows path whatever the host is.
  if (host == platform::HostOs::windows || !winpath::volumeName(root).empty())
    return winpath::join({root, winpath::fromSlash(rel)});
  std::string out(root);
  // With root "/r" and rel "dir/a b.txt" this gives "/r/dir/a b.txt"; a root that already ends in
  // '/' gets no second slash.
  if (!out.ends_with('/')) out += '/';
  return out + std::string(rel);
}

Result<std::string> Root(const Context& ctx, std::string_view folder) {
  auto out = run(ctx, folder, std::nullopt, {"rev-parse", "--show-toplevel"});
  if (!out) {
    // The message is searched in lower case, so git's capitalisation does not matter.
    if (lowerAscii(out.error().text).find(kNotRepository) != std::string::npos)
      return fail(notRepository());
    return fail(out.error());
  }
  // trim drops the newline that rev-parse prints after the path.
  return toWindows(EnvFor(folder), trim(*out));
}

}  // namespace tv::git
