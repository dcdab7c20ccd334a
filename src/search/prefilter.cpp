#include "search/prefilter.hpp"

#include <re2/filtered_re2.h>

#include <string>
#include <vector>

namespace tv::search {

namespace {

constexpr int kMinAtom = 3;

std::shared_ptr<const RE2> literalExpression(const std::string& expr) {
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_shared<const RE2>(expr, options);
  return re->ok() ? re : nullptr;
}

}  // namespace

std::shared_ptr<const RE2> prefilter(const Query& q) {
  if (q.pattern.empty()) return nullptr;
  if (!q.regex) {
    if (q.pattern.size() < kMinAtom) return nullptr;
    return literalExpression((q.caseSensitive ? "" : "(?i)") + RE2::QuoteMeta(q.pattern));
  }
  // The engine's own analysis names the literals ("atoms") a match cannot do without. They
  // come lower-cased, so they are looked for without regard to case.
  re2::FilteredRE2 filter(kMinAtom);
  RE2::Options options;
  options.set_log_errors(false);
  int id = 0;
  std::string expr = q.caseSensitive ? q.pattern : "(?i)" + q.pattern;
  if (filter.Add(expr, options, &id) != RE2::NoError) return nullptr;
  std::vector<std::string> atoms;
  filter.Compile(&atoms);
  // An expression that passes the filter with no atom found can match without any literal.
  std::vector<int> unfiltered;
  filter.AllPotentials({}, &unfiltered);
  if (atoms.empty() || !unfiltered.empty()) return nullptr;
  std::string alternatives;
  for (const auto& atom : atoms) {
    if (!alternatives.empty()) alternatives += '|';
    alternatives += RE2::QuoteMeta(atom);
  }
  return literalExpression("(?i)(?:" + alternatives + ")");
}

}  // namespace tv::search
