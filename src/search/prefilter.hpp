#pragma once
// The cheap first pass of a search: text that every match must contain, found with the
// engine's literal scan, so the full expression only runs on the lines that hold it.
#include <re2/re2.h>

#include <memory>

#include "search/query.hpp"

namespace tv::search {

// An expression matching the literal text every match of the query contains (the plain text
// itself, or the literals a regular expression cannot match without), or null when there is
// no such text of three characters or more. Word boundaries, anchors and case are left to the
// full expression; the prefilter may find more, never less.
std::shared_ptr<const RE2> prefilter(const Query& q);

}  // namespace tv::search
