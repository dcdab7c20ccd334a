/*
 * Rewrites file contents by walking the matches of a compiled query. replaceText copies the bytes
 * between matches and inserts either the literal replacement or a template that expand fills from
 * the capture groups. replaceAll compiles the query once, reads each path and writes back only
 * files with at least one match, stopping at the first write failure.
 */
#include "search/replace.hpp"

#include <algorithm>
#include <cctype>

#include "platform/path_text.hpp"
#include "platform/replace_file.hpp"
#include "search/text.hpp"

namespace tv::search {
namespace {

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Appends the template with its group references filled in from `groups`.
void expand(std::string& out, std::string_view tmpl, const RE2& re,
            const std::vector<re2::StringPiece>& groups) {
  const auto& named = re.NamedCapturingGroups();
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    // A "$" at the very end of the template is kept as it is.
    if (tmpl[i] != '$' || i + 1 >= tmpl.size()) {
      out += tmpl[i];
      continue;
    }
    std::string_view rest = tmpl.substr(i + 1);
    std::string_view name;
    std::size_t used = 0;
    if (rest[0] == '$') {
      out += '$';
      ++i;
      continue;
    }
    if (rest[0] == '{') {
      auto close = rest.find('}');
      // close > 1 rejects "${}", and an unclosed "{" leaves the name empty; a non-name character
      // inside the braces also empties it, so "${a-b}" stays literal text.
      if (close != std::string_view::npos && close > 1) {
        name = rest.substr(1, close - 1);
        used = close + 1;
        for (char c : name)
          if (!isNameChar(c)) name = {};
      }
    } else {
      while (used < rest.size() && isNameChar(rest[used]))
        ++used;
      name = rest.substr(0, used);
    }
    if (name.empty()) {  // malformed: the dollar stays as it is
      out += '$';
      continue;
    }
    i += used;
    int group = -1;
    // "$1abc" reads the whole run of name characters, so it is looked up as the named group
    // "1abc", not as group 1 followed by text. A name of nine digits or more stays at -1 and
    // inserts nothing, so std::stoi never gets a number beyond int.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      if (name.size() < 9) group = std::stoi(std::string(name));
    } else if (auto it = named.find(std::string(name)); it != named.end()) {
      group = it->second;
    }
    // An unknown name, a number past the last group, or a group that took no part in the match
    // (null data) inserts nothing.
    if (group >= 0 && static_cast<std::size_t>(group) < groups.size() && groups[group].data())
      out.append(groups[group].data(), groups[group].size());
  }
}

}  // namespace

std::string replaceText(std::string_view content, const RE2& re, std::string_view replacement,
                        bool regex, int& count) {
  count = 0;
  std::string out;
  // Index 0 holds the whole match, hence one more slot than the expression has groups.
  std::vector<re2::StringPiece> groups(static_cast<std::size_t>(re.NumberOfCapturingGroups()) + 1);
  std::size_t pos = 0;                           // where the next search starts
  std::size_t copied = 0;                        // bytes of content already in `out`
  std::size_t lastEnd = std::string_view::npos;  // end of the previous match
  // The bound is <= so that an empty match at the very end can still be found.
  while (pos <= content.size()) {
    if (!re.Match(content, pos, content.size(), RE2::UNANCHORED, groups.data(),
                  static_cast<int>(groups.size())))
      break;
    std::size_t start = static_cast<std::size_t>(groups[0].data() - content.data());
    std::size_t end = start + groups[0].size();
    // An empty match right after the previous match is not a new one.
    if (groups[0].empty() && start == lastEnd) {
      if (start >= content.size()) break;
      pos = start + 1;
      continue;
    }
    out.append(content.substr(copied, start - copied));
    if (regex)
      expand(out, replacement, re, groups);
    else
      out.append(replacement);
    copied = end;
    lastEnd = end;
    ++count;
    // Stepping one byte past an empty match keeps the next search from finding it again forever.
    pos = groups[0].empty() ? end + 1 : end;
    if (groups[0].empty() && end < content.size()) {
      // The character stepped over belongs to the text between matches.
      out.append(content.substr(end, 1));
      copied = end + 1;
    }
  }
  // With no match, the content comes back unchanged.
  if (count == 0) return std::string(content);
  out.append(content.substr(std::min(copied, content.size())));
  return out;
}

ReplaceOutcome replaceAll(const std::vector<std::string>& paths, const std::string& replacement,
                          const Query& q) {
  ReplaceOutcome o;
  auto re = compile(q);
  if (!re) {
    o.status = fail(re.error());
    return o;
  }
  for (const auto& path : paths) {
    auto content = readText(path);
    // A path for which readText gives no content is skipped and not counted.
    if (!content) continue;
    int count = 0;
    std::string updated = replaceText(*content, **re, replacement, q.regex, count);
    // Files without a match are never rewritten.
    if (count == 0) continue;
    if (auto s = platform::replaceFile(platform::pathFromUtf8(path), updated); !s) {
      // Files rewritten before the failure stay rewritten and are counted in the outcome.
      o.status = fail(s.error().wrap(path));
      return o;
    }
    ++o.counts.files;
    o.counts.replacements += count;
  }
  return o;
}

}  // namespace tv::search
