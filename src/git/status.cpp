#include <charconv>

#include "base/text.hpp"
#include "git/git.hpp"

namespace tv::git {
namespace {

// The pieces of NUL-separated output, the empty one after the last NUL included.
std::vector<std::string_view> splitNul(std::string_view s) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto at = s.find('\0');
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

// At most n fields split at single spaces, the last one taking the rest (so a path keeps its
// spaces).
std::vector<std::string_view> fields(std::string_view s, std::size_t n) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < n) {
    const auto at = s.find(' ');
    if (at == std::string_view::npos) break;
    out.push_back(s.substr(0, at));
    s.remove_prefix(at + 1);
  }
  out.push_back(s);
  return out;
}

bool readInt(std::string_view s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// "+A -B"; what does not fit is left as read.
void readAheadBehind(std::string_view s, Status& st) {
  const auto sp = s.find(' ');
  std::string_view a = s.substr(0, sp), b = sp == std::string_view::npos ? "" : s.substr(sp + 1);
  if (!a.starts_with('+') || !readInt(a.substr(1), st.ahead)) return;
  if (b.starts_with('-')) readInt(b.substr(1), st.behind);
}

Error malformed(std::string_view piece) {
  return Error("unreadable git status entry " + quote(piece));
}

}  // namespace

Result<Status> parseStatus(std::string_view out, std::string_view root, platform::HostOs host) {
  Status st;
  st.root = std::string(root);
  const auto pieces = splitNul(out);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view p = pieces[i];
    if (p.starts_with("# branch.oid ")) {
      const auto oid = p.substr(13);
      if (oid != "(initial)" && oid.size() >= 7) st.head = std::string(oid.substr(0, 7));
    } else if (p.starts_with("# branch.head ")) {
      if (const auto name = p.substr(14); name != "(detached)") st.branch = std::string(name);
    } else if (p.starts_with("# branch.upstream ")) {
      st.upstream = std::string(p.substr(18));
    } else if (p.starts_with("# branch.ab ")) {
      readAheadBehind(p.substr(12), st);
    } else if (p.starts_with("1 ") || p.starts_with("2 ") || p.starts_with("u ")) {
      const std::size_t n = p[0] == '1' ? 9 : p[0] == '2' ? 10 : 11;
      const auto f = fields(p, n);
      if (f.size() < n || f[1].size() != 2 || f.back().empty()) return fail(malformed(p));
      File file;
      file.index = std::string(f[1].substr(0, 1));
      file.work = std::string(f[1].substr(1));
      file.rel = std::string(f.back());
      file.conflict = p[0] == 'u';
      if (p[0] == '2') {
        // The previous path follows as a piece of its own.
        if (i + 1 >= pieces.size() || pieces[i + 1].empty()) return fail(malformed(p));
        file.origRel = std::string(pieces[++i]);
      }
      file.path = joinRel(root, file.rel, host);
      st.files.push_back(std::move(file));
    } else if (p.starts_with("? ")) {
      if (p.size() == 2) return fail(malformed(p));
      File file{.path = joinRel(root, p.substr(2), host),
                .rel = std::string(p.substr(2)),
                .index = "?",
                .work = "?"};
      st.files.push_back(std::move(file));
    }
    // Anything else (ignored files, other headers, the piece after the last NUL) is skipped.
  }
  return st;
}

Result<Status> GetStatus(const Context& ctx, std::string_view folder) {
  const std::string root = TV_TRY(Root(ctx, folder));
  const std::string out =
      TV_TRY(run(ctx, root, std::nullopt,
                 {"status", "--porcelain=v2", "-z", "--branch", "--untracked-files=all"}));
  auto st = parseStatus(out, root);
  if (!st) return fail(st.error());
  st->env = EnvFor(root);
  return st;
}

}  // namespace tv::git
