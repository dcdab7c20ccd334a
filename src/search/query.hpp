#pragma once
// A search query as the page sends it, and its one compiled regular expression.
#include <re2/re2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "base/error.hpp"
#include "base/json.hpp"

namespace tv::search {

struct Query {
  std::string pattern;
  bool regex = false;
  bool caseSensitive = false;
  bool wholeWord = false;
  std::string include;  // comma-separated globs a file must match; empty: every file
  std::string exclude;  // comma-separated globs of files and folders to leave out
  int maxResults = 0;   // 0 or less: the default limit
  // Which search of the page this is: every folder's call of one search shares it, and a newer
  // one cancels the older (0: the caller names none, and this call cancels every other).
  std::int64_t generation = 0;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("pattern", &Query::pattern),
                      json::field("regex", &Query::regex),
                      json::field("caseSensitive", &Query::caseSensitive),
                      json::field("wholeWord", &Query::wholeWord),
                      json::field("include", &Query::include),
                      json::field("exclude", &Query::exclude),
                      json::field("maxResults", &Query::maxResults),
                      json::field("generation", &Query::generation)};
  }
};

// The expression text of a query: literal text escaped, word boundaries, case folding, and
// multi-line anchors. "empty pattern" for an empty pattern.
Result<std::string> expressionText(const Query& q);

// The compiled expression; "invalid pattern: <engine's text>" when RE2 refuses it.
Result<std::shared_ptr<const RE2>> compile(const Query& q);

}  // namespace tv::search
