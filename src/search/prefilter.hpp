#pragma once
// The cheap first pass of a search: text that every match must contain, found faster than the
// full expression, so that expression only runs on the lines that hold it.
#include <re2/re2.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "search/query.hpp"

namespace tv::search {

// Finds where in a text the next match may be: by an expression, or by exact literal text
// (looked for through its rarest byte, which a memchr finds far faster than an engine can).
class Locator {
 public:
  explicit Locator(std::shared_ptr<const RE2> re) : re_(std::move(re)) {}
  // `foldCase`: ASCII letters match either case; only for literals where that is all the
  // engine's case folding would do (ASCII, none of the letters with non-ASCII equivalents).
  explicit Locator(std::string literal, bool foldCase = false);

  // The byte position of the next occurrence at or after `from`.
  std::optional<std::size_t> find(std::string_view text, std::size_t from) const;

 private:
  bool matchesAt(std::string_view text, std::size_t start) const;

  std::shared_ptr<const RE2> re_;
  std::string literal_;
  bool foldCase_ = false;
  std::size_t rare_ = 0;  // the index in literal_ of the byte to look for first
};

// A locator for the literal text every match of the query contains (the plain text itself, or
// the literals a regular expression cannot match without), or none when there is no such text
// of three characters or more. Word boundaries, anchors and case are left to the full
// expression; the locator may find more, never less.
std::optional<Locator> prefilter(const Query& q);

}  // namespace tv::search
