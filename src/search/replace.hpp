#pragma once
// Replacing every match of a query in a chosen set of files.
#include <string>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "search/query.hpp"

namespace tv::search {

struct ReplaceResult {
  int files = 0;         // files rewritten
  int replacements = 0;  // matches replaced

  static constexpr auto jsonFields() {
    return std::tuple{json::field("files", &ReplaceResult::files),
                      json::field("replacements", &ReplaceResult::replacements)};
  }
};

// The content with every match replaced. For a regular expression the replacement is a
// template: $1, $name and ${name} insert groups, $$ a dollar sign; for literal text it is
// inserted as it stands. Bytes between matches are kept exactly. Sets `count`.
std::string replaceText(std::string_view content, const RE2& re, std::string_view replacement,
                        bool regex, int& count);

// Rewrites each usable file that has matches, keeping its permission bits and replacing it
// atomically. A write failure stops there ("<path>: <error>"), with the counts so far.
struct ReplaceOutcome {
  ReplaceResult counts;
  Status status;
};
ReplaceOutcome replaceAll(const std::vector<std::string>& paths, const std::string& replacement,
                          const Query& q);

}  // namespace tv::search
