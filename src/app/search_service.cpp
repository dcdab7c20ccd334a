// Bound operations of search and replace: the calls of one search (one per project folder) run
// together, a newer search cancels the older.
#include <chrono>

#include "app/search_service.hpp"

namespace tv::app {
namespace {

constexpr auto kSearchLimit = std::chrono::seconds(120);

}  // namespace

void SearchService::bind(Catalogue& c) {
  c.add("Search", *this, &SearchService::Search, {0});
  c.add("CancelSearch", *this, &SearchService::CancelSearch);
  c.add("ReplaceInFiles", *this, &SearchService::ReplaceInFiles, {0});
}

Result<search::SearchResult> SearchService::Search(const std::string& root, search::Query query) {
  auto lease = searches_.begin(root_.withTimeout(kSearchLimit), query.generation);
  const Context& call = lease.context();
  if (query.exclude.empty()) query.exclude = config_.searchExclude();
  auto result = search::run(call, root, query);
  call.cancel();  // releases the deadline's timer
  if (!result && result.error().is(Errc::cancelled)) return search::SearchResult{};
  return result;
}

void SearchService::CancelSearch() {
  searches_.cancelAll();
}

Result<search::ReplaceResult> SearchService::ReplaceInFiles(const std::vector<std::string>& paths,
                                                            const search::Query& query,
                                                            const std::string& replacement) {
  auto outcome = search::replaceAll(paths, replacement, query);
  if (!outcome.status) return fail(outcome.status.error());
  return outcome.counts;
}

}  // namespace tv::app
