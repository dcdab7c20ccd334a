#include "search/globs.hpp"

#include <optional>

#include "base/ascii.hpp"

namespace tv::search {
namespace {

// Matches one character class starting after "[" at pattern[i]; returns the index after "]",
// or nothing when the class is malformed. `matched` tells whether `c` is in the class.
std::optional<std::size_t> matchClass(std::string_view p, std::size_t i, char c, bool& matched) {
  bool negate = false;
  if (i < p.size() && p[i] == '^') {
    negate = true;
    ++i;
  }
  bool in = false;
  bool first = true;
  while (true) {
    if (i >= p.size()) return std::nullopt;
    // A "]" right after "[" or "[^" is a member of the class, not its end.
    if (p[i] == ']' && !first) break;
    first = false;
    char lo = p[i++];
    char hi = lo;
    // A "-" just before "]" is a literal member, so "[a-]" holds "a" and "-".
    if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
      hi = p[i + 1];
      i += 2;
      if (hi < lo) return std::nullopt;
    }
    if (lo <= c && c <= hi) in = true;
  }
  // For "[^a-c]" and "b", `in` is true and `negate` true, so `matched` is false.
  matched = in != negate;
  return i + 1;
}

// Checks that every class in the pattern is closed, so a malformed pattern never matches.
bool wellFormed(std::string_view p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '[') continue;
    bool unused = false;
    // The probe character is arbitrary; only the returned end index matters here.
    auto end = matchClass(p, i + 1, 'a', unused);
    if (!end) return false;
    // Setting i one before the index past "]" lets the loop's ++i resume right after the class.
    i = *end - 1;
  }
  return true;
}

bool matchFrom(std::string_view p, std::string_view t) {
  std::size_t pi = 0, ti = 0;
  // starP stays npos until a "*" is seen; then it is the pattern index after that star, and starT
  // the text index the star has swallowed up to.
  std::size_t starP = std::string_view::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size()) {
      char pc = p[pi];
      if (pc == '*') {
        starP = ++pi;
        starT = ti;
        continue;
      }
      if (pc == '?' && t[ti] != '/') {
        ++pi, ++ti;
        continue;
      }
      if (pc == '[' && t[ti] != '/') {
        bool in = false;
        auto end = matchClass(p, pi + 1, t[ti], in);
        if (end && in) {
          pi = *end;
          ++ti;
          continue;
        }
      } else if (pc != '?' && pc != '[' && pc == t[ti]) {
        ++pi, ++ti;
        continue;
      }
    }
    // Backtrack: let the last "*" swallow one more character, never a "/".
    if (starP == std::string_view::npos || t[starT] == '/') return false;
    pi = starP;
    ti = ++starT;
  }
  // Trailing stars match empty text, which is how "*" matches "".
  while (pi < p.size() && p[pi] == '*')
    ++pi;
  return pi == p.size();
}

// Trailing slashes are stripped first, so "a/b/" gives "b"; an empty path gives "." and a run of
// slashes gives "/".
std::string_view baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  if (path.empty()) return ".";
  if (path == "/") return "/";
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool selects(std::string_view pattern, std::string_view path) {
  // So "generated" selects "a/generated" but not "a/generated.go".
  if (pattern.find('/') == std::string_view::npos) return globMatch(pattern, baseName(path));
  std::string_view core = pattern;
  bool deepHead = core.starts_with("**/");
  if (deepHead) core.remove_prefix(3);
  if (globMatch(core, path)) return true;
  bool deepTail = pattern.ends_with("/**");
  if (!deepHead && !deepTail) return false;
  std::string_view stem = core;
  if (stem.ends_with("/**")) stem.remove_suffix(3);
  // Every tail and every head of the path.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/') starts.push_back(i + 1);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    if (globMatch(stem, path.substr(starts[k]))) return true;
    // headEnd is the slash before the next start, so the heads are "a", "a/b", and so on up to the
    // whole path.
    std::size_t headEnd = k + 1 < starts.size() ? starts[k + 1] - 1 : path.size();
    if (globMatch(stem, path.substr(0, headEnd))) return true;
  }
  return false;
}

}  // namespace

bool globMatch(std::string_view pattern, std::string_view text) {
  return wellFormed(pattern) && matchFrom(pattern, text);
}

Globs Globs::parse(std::string_view text) {
  Globs g;
  while (true) {
    auto comma = text.find(',');
    // With no comma left, substr takes the rest of the text.
    const std::string_view piece = trim(text.substr(0, comma));
    if (!piece.empty()) {
      std::string p(piece);
      for (char& c : p)
        if (c == '\\') c = '/';
      g.patterns_.push_back(std::move(p));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return g;
}

bool Globs::match(std::string_view relPath) const {
  for (const auto& p : patterns_)
    if (selects(p, relPath)) return true;
  return false;
}

bool Globs::mentions(std::string_view name) const {
  for (const auto& p : patterns_)
    if (p.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace tv::search
