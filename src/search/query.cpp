/*
 * Turns a Query into RE2 expression text and compiles it, reporting an empty or rejected pattern
 * as invalid_argument.
 */
#include "search/query.hpp"

namespace tv::search {

Result<std::string> expressionText(const Query& q) {
  if (q.pattern.empty()) return fail("empty pattern", Errc::invalid_argument);
  std::string expr = q.regex ? q.pattern : RE2::QuoteMeta(q.pattern);
  // The group keeps an alternation inside both boundaries: "a|b" becomes "\b(?:a|b)\b", not
  // "\ba|b\b".
  if (q.wholeWord) expr = "\\b(?:" + expr + ")\\b";
  if (!q.caseSensitive) expr = "(?i)" + expr;
  // Putting "(?m)" outermost makes ^ and $ match at every line start and end, not only at the ends
  // of the content.
  return "(?m)" + expr;
}

Result<std::shared_ptr<const RE2>> compile(const Query& q) {
  std::string expr = TV_TRY(expressionText(q));
  RE2::Options options;
  options.set_log_errors(false);
  // Large trees of alternatives should still compile; the default memory budget is small.
  options.set_max_mem(64 << 20);
  auto re = std::make_shared<const RE2>(expr, options);
  if (!re->ok()) return fail("invalid pattern: " + re->error(), Errc::invalid_argument);
  return re;
}

}  // namespace tv::search
