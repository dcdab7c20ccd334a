#include "search/prefilter.hpp"

#include <re2/filtered_re2.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/ascii.hpp"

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

// Whether ASCII case folding is all the engine's folding does for this text: Unicode also
// folds "k" with the Kelvin sign and "s" with the long s, and letters beyond ASCII.
bool asciiFoldingIsExact(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    char l = toLowerAscii(c);
    if (l == 'k' || l == 's') return false;
  }
  return true;
}

std::optional<Locator> expressionLocator(const std::string& expr) {
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_shared<const RE2>(expr, options);
  if (!re->ok()) return std::nullopt;
  return Locator(std::move(re));
}

}  // namespace

Locator::Locator(std::string literal, bool foldCase)
    : literal_(std::move(literal)), foldCase_(foldCase) {
  if (foldCase_)
    for (char& c : literal_)
      c = toLowerAscii(c);
  for (std::size_t i = 1; i < literal_.size(); ++i)
    if (kCommon[static_cast<unsigned char>(literal_[i])] <
        kCommon[static_cast<unsigned char>(literal_[rare_])])
      rare_ = i;
}

bool Locator::matchesAt(std::string_view text, std::size_t start) const {
  if (!foldCase_) return std::memcmp(text.data() + start, literal_.data(), literal_.size()) == 0;
  for (std::size_t i = 0; i < literal_.size(); ++i)
    if (toLowerAscii(text[start + i]) != literal_[i]) return false;
  return true;
}

std::optional<std::size_t> Locator::find(std::string_view text, std::size_t from) const {
  if (re_) {
    re2::StringPiece m;
    if (!re_->Match(text, from, text.size(), RE2::UNANCHORED, &m, 1)) return std::nullopt;
    return static_cast<std::size_t>(m.data() - text.data());
  }
  const std::size_t n = literal_.size();
  if (from + n > text.size()) return std::nullopt;
  // Where the rare byte of the last possible occurrence is, plus one.
  const std::size_t end = text.size() - n + rare_ + 1;
  const char rare = literal_[rare_];
  const char other = foldCase_ ? toUpperAscii(rare) : rare;
  // The next place of each form of the rare byte, found again only once passed.
  auto next = [&](char c, std::size_t at) -> std::size_t {
    const void* hit = std::memchr(text.data() + at, c, end - at);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : end;
  };
  std::size_t at = from + rare_;
  std::size_t a = next(rare, at);
  std::size_t b = other == rare ? end : next(other, at);
  while (std::min(a, b) < end) {
    const std::size_t hit = std::min(a, b);
    if (matchesAt(text, hit - rare_)) return hit - rare_;
    if (a == hit) a = next(rare, hit + 1);
    if (b == hit) b = next(other, hit + 1);
  }
  return std::nullopt;
}

std::optional<Locator> prefilter(const Query& q) {
  if (q.pattern.empty()) return std::nullopt;
  if (!q.regex) {
    if (q.pattern.size() < kMinAtom) return std::nullopt;
    if (q.caseSensitive) return Locator(q.pattern);
    if (asciiFoldingIsExact(q.pattern)) return Locator(q.pattern, true);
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
