#pragma once
// Search and replace: the calls of one search (one per project folder) run together, a newer
// search cancels the older.
#include <string>
#include <vector>

#include "app/catalogue.hpp"
#include "app/config_service.hpp"
#include "base/context.hpp"
#include "search/generations.hpp"
#include "search/replace.hpp"
#include "search/run.hpp"

namespace tv::app {

class SearchService {
 public:
  SearchService(const Context& root, const ConfigService& config) : root_(root), config_(config) {}

  void bind(Catalogue& c);

  Result<search::SearchResult> Search(const std::string& root, search::Query query);
  void CancelSearch();
  Result<search::ReplaceResult> ReplaceInFiles(const std::vector<std::string>& paths,
                                               const search::Query& query,
                                               const std::string& replacement);

 private:
  const Context& root_;
  const ConfigService& config_;
  search::Generations searches_;
};

}  // namespace tv::app
