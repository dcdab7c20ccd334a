// A search as typed: any pattern and globs compile to an expression or fail with a message,
// and the prefilter and glob matcher take whatever they are given.
#include <cstdint>
#include <string>
#include <string_view>

#include "search/globs.hpp"
#include "search/prefilter.hpp"
#include "search/query.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // The first byte picks the options; the rest is pattern, include and exclude split at NUL.
  const auto cut = [](std::string_view& s) {
    const auto nul = s.find('\0');
    std::string part(s.substr(0, nul));
    s = nul == std::string_view::npos ? std::string_view{} : s.substr(nul + 1);
    return part;
  };
  std::string_view s = rest;
  tv::search::Query q;
  q.regex = data[0] & 1;
  q.caseSensitive = data[0] & 2;
  q.wholeWord = data[0] & 4;
  q.pattern = cut(s);
  q.include = cut(s);
  q.exclude = cut(s);
  (void)tv::search::expressionText(q);
  if (auto re = tv::search::compile(q)) (void)tv::search::prefilter(q);
  (void)tv::search::globMatch(q.include, q.pattern);
  return 0;
}
