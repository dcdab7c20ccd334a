/*
 * Implements the catalogue: the argument-count message, the NUL check made on path arguments
 * before any decoding, and the name-to-handler table that add fills and call looks up.
 */
#include "app/catalogue.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/text.hpp"

namespace tv::app {

std::string detail::argumentCountError(std::string_view op, std::size_t want, std::size_t got) {
  return std::string(op) + ": expected " + std::to_string(want) + " argument(s), got " +
         std::to_string(got);
}

std::string nulInPaths(std::string_view op, const boost::json::array& args, const PathArgs& paths) {
  auto holdsNul = [](const boost::json::value& v) {
    return v.is_string() && v.get_string().find('\0') != boost::json::string::npos;
  };
  // Positions are checked in the order paths lists them, and the first refused one ends the check.
  for (std::size_t at : paths) {
    if (at >= args.size()) continue;  // the count check names that fault
    const boost::json::value* refused = holdsNul(args[at]) ? &args[at] : nullptr;
    if (args[at].is_array()) {
      const auto& list = args[at].get_array();
      // Within a list argument, non-string elements are skipped and the first string holding a NUL
      // is reported.
      if (auto it = std::ranges::find_if(list, holdsNul); it != list.end()) refused = &*it;
    }
    // Positions are reported from 1: a NUL at position 0 of Op reads "Op: argument 1: path ...
    // holds a NUL character".
    if (refused)
      return std::string(op) + ": argument " + std::to_string(at + 1) + ": path " +
             quote(refused->get_string()) + " holds a NUL character";
  }
  return {};
}

void Catalogue::addHandler(const std::string& name, Handler h) {
  // Two rows with one name would silently shadow an operation: a programming error.
  if (!table_.emplace(name, std::move(h)).second) {
    std::fprintf(stderr, "talvoro: operation registered twice: %s\n", name.c_str());
    std::abort();
  }
}

CallResult Catalogue::call(std::string_view op, const boost::json::array& args) const {
  auto it = table_.find(std::string(op));
  if (it == table_.end()) return std::unexpected("unknown operation " + quote(op));
  return it->second(args);
}

std::vector<std::string> Catalogue::names() const {
  std::vector<std::string> out;
  out.reserve(table_.size());
  for (const auto& [name, _] : table_)
    out.push_back(name);
  // The table keeps no order, so names are sorted to give a stable list.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tv::app
