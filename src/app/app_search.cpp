// Bound operations of search and replace: one search at a time, a newer one cancels the older.
#include <chrono>

#include "app/app.hpp"

namespace tv::app {
namespace {

// Deadline given to each search's context, counted from when that search starts.
constexpr auto kSearchLimit = std::chrono::seconds(120);

}  // namespace

std::string App::searchExclude() const {
  return loadSettings().settings.searchExclude;
}

// Under searchMu_, the running search is cancelled and the new call's context is stored in its
// place, so a later Search or CancelSearch can stop this one; the search itself runs outside the
// lock.
Result<search::SearchResult> App::Search(const std::string& root, search::Query query) {
  Context call;
  {
    std::lock_guard lock(searchMu_);
    searchCancel_.cancel();
    call = root_.withTimeout(kSearchLimit);
    searchCancel_ = call;
  }
  // A query with no exclude pattern of its own takes the configured searchExclude setting.
  if (query.exclude.empty()) query.exclude = searchExclude();
  auto result = search::run(call, root, query);
  call.cancel();  // releases the deadline's timer
  // A search stopped by cancellation, from a newer Search or CancelSearch, returns an empty
  // SearchResult instead of an error; every other failure is passed on.
  if (!result && result.error().is(Errc::cancelled)) return search::SearchResult{};
  return result;
}

void App::CancelSearch() {
  std::lock_guard lock(searchMu_);
  searchCancel_.cancel();
}

Result<search::ReplaceResult> App::ReplaceInFiles(const std::vector<std::string>& paths,
                                                  const search::Query& query,
                                                  const std::string& replacement) {
  // Takes neither searchMu_ nor the search context, so Search and CancelSearch do not stop it; a
  // failed status becomes this call's error, else the counts are returned.
  auto outcome = search::replaceAll(paths, replacement, query);
  if (!outcome.status) return fail(outcome.status.error());
  return outcome.counts;
}

}  // namespace tv::app
