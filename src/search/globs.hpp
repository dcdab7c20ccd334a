#pragma once
// Comma-separated path globs: which files a search includes and which files and folders it
// leaves out. Patterns use "/" only; "*" and "?" never cross a "/" ("**" is two "*").
#include <string>
#include <string_view>
#include <vector>

namespace tv::search {

// Shell-style match of one pattern against the whole text; a malformed pattern matches nothing.
bool globMatch(std::string_view pattern, std::string_view text);

class Globs {
 public:
  Globs() = default;
  // Splits at ",", trims blanks, drops empty pieces, turns backslashes into slashes.
  static Globs parse(std::string_view text);

  bool empty() const { return patterns_.empty(); }
  const std::vector<std::string>& patterns() const { return patterns_; }
  // True when a pattern selects the relative path (see globs.cpp for the rules).
  bool match(std::string_view relPath) const;
  // True when the name occurs inside any pattern: lets the walk enter a folder it would skip.
  bool mentions(std::string_view name) const;

 private:
  std::vector<std::string> patterns_;
};

}  // namespace tv::search
