#include "search/prefilter.hpp"

#include <re2/filtered_re2.h>

#include <array>
#include <cstring>
#include <vector>

namespace tv::search {

namespace {

constexpr std::size_t kMinAtom = 3;

// How common a byte is in source text, roughly: 0 for rare bytes, higher for common ones.
// Only the order matters; it picks the byte of a literal that a memchr stops on least often.
constexpr std::array<unsigned char, 256> kCommon = [] {
  std::array<unsigned char, 256> rank{};
  for (auto& r : rank)
    r = 10;  // punctuation and other bytes
  for (unsigned char c : std::string_view("etaoinsrlcdu_ \t\n"))
    rank[c] = 250;
  for (unsigned char c : std::string_view("mpfhgbyw()=;,.:\"'{}*/-0123456789"))
    rank[c] = 150;
  for (unsigned char c : std::string_view("ETAOINSRLCDUMPFHGBYW"))
    rank[c] = 60;
  for (unsigned char c : std::string_view("vkxjqzVKXJQZ"))
    rank[c] = 30;
  for (int c = 0x80; c < 0x100; ++c)
    rank[c] = 5;
  return rank;
}();

std::optional<Locator> expressionLocator(const std::string& expr) {
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_shared<const RE2>(expr, options);
  if (!re->ok()) return std::nullopt;
  return Locator(std::move(re));
}

}  // namespace

Locator::Locator(std::string literal) : literal_(std::move(literal)) {
  for (std::size_t i = 1; i < literal_.size(); ++i)
    if (kCommon[static_cast<unsigned char>(literal_[i])] <
        kCommon[static_cast<unsigned char>(literal_[rare_])])
      rare_ = i;
}

std::optional<std::size_t> Locator::find(std::string_view text, std::size_t from) const {
  if (re_) {
    re2::StringPiece m;
    if (!re_->Match(text, from, text.size(), RE2::UNANCHORED, &m, 1)) return std::nullopt;
    return static_cast<std::size_t>(m.data() - text.data());
  }
  const std::size_t n = literal_.size();
  const char rare = literal_[rare_];
  std::size_t at = from + rare_;  // where the rare byte of an occurrence starting at `from` is
  while (at + (n - rare_) <= text.size()) {
    const void* hit = std::memchr(text.data() + at, rare, text.size() - at - (n - rare_ - 1));
    if (hit == nullptr) return std::nullopt;
    const std::size_t start =
        static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - rare_;
    if (std::memcmp(text.data() + start, literal_.data(), n) == 0) return start;
    at = start + rare_ + 1;
  }
  return std::nullopt;
}

std::optional<Locator> prefilter(const Query& q) {
  if (q.pattern.empty()) return std::nullopt;
  if (!q.regex) {
    if (q.pattern.size() < kMinAtom) return std::nullopt;
    if (q.caseSensitive) return Locator(q.pattern);
    return expressionLocator("(?i)" + RE2::QuoteMeta(q.pattern));
  }
  // The engine's own analysis names the literals ("atoms") a match cannot do without. They
  // come lower-cased, so they are looked for without regard to case.
  re2::FilteredRE2 filter(static_cast<int>(kMinAtom));
  RE2::Options options;
  options.set_log_errors(false);
  int id = 0;
  std::string expr = q.caseSensitive ? q.pattern : "(?i)" + q.pattern;
  if (filter.Add(expr, options, &id) != RE2::NoError) return std::nullopt;
  std::vector<std::string> atoms;
  filter.Compile(&atoms);
  // An expression that passes the filter with no atom found can match without any literal.
  std::vector<int> unfiltered;
  filter.AllPotentials({}, &unfiltered);
  if (atoms.empty() || !unfiltered.empty()) return std::nullopt;
  std::string alternatives;
  for (const auto& atom : atoms) {
    if (!alternatives.empty()) alternatives += '|';
    alternatives += RE2::QuoteMeta(atom);
  }
  return expressionLocator("(?i)(?:" + alternatives + ")");
}

}  // namespace tv::search
