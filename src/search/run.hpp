#pragma once
// A search over a folder: candidate files from the walk, searched in parallel, with previews
// and positions counted as the editor counts them.
#include <re2/re2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "search/prefilter.hpp"
#include "search/query.hpp"

namespace tv::search {

inline constexpr int kDefaultMaxResults = 5000;
// At most this many files are searched at once: one per logical processor up to this number.
// More searchers than processors only add switching, as reading a file is mostly system time.
inline constexpr int kMaxSearchers = 8;

struct Match {
  int line = 0;  // from 1
  int col = 0;   // UTF-16 code units before the match in the line
  int len = 0;   // UTF-16 code units of the match
  std::string preview;
  int prevCol = 0;  // the match's start inside the preview, in UTF-16 code units

  static constexpr auto jsonFields() {
    return std::tuple{json::field("line", &Match::line), json::field("col", &Match::col),
                      json::field("len", &Match::len), json::field("preview", &Match::preview),
                      json::field("prevCol", &Match::prevCol)};
  }
};

struct FileResult {
  std::string path;  // full path as the walk found it
  std::string rel;   // relative to the searched folder, "/" separators
  std::vector<Match> matches;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("path", &FileResult::path), json::field("rel", &FileResult::rel),
                      json::field("matches", &FileResult::matches)};
  }
};

struct SearchResult {
  std::optional<std::vector<FileResult>> files;  // sorted by rel; null when empty
  int total = 0;
  bool truncated = false;
  int scanned = 0;  // candidate files the walk produced

  static constexpr auto jsonFields() {
    return std::tuple{json::field("files", &SearchResult::files),
                      json::field("total", &SearchResult::total),
                      json::field("truncated", &SearchResult::truncated),
                      json::field("scanned", &SearchResult::scanned)};
  }
};

// The matches of one file, at most `limit` of them; an unusable file has none. `locate`, when
// given, finds the next line worth searching in the whole text (a prefilter, or the expression
// itself); without it every line is searched.
std::vector<Match> searchFile(const std::string& path, const RE2& re, std::size_t limit,
                              const Locator* locate);

// Whether matches can be found by scanning the whole text first and only then the lines that
// hold a match: true unless the expression depends on line ends or text ends, which differ
// between a line (carriage returns cut off) and the whole text.
bool wholeTextScan(const Query& q);

// Searches the folder. When `ctx` ends during the run, its reason is the error (the caller
// decides whether that is a failure).
Result<SearchResult> run(const Context& ctx, const std::string& root, const Query& q);

}  // namespace tv::search
