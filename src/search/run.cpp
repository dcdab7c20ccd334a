#include "search/run.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "search/text.hpp"
#include "search/walk.hpp"

namespace tv::search {
namespace {

std::size_t utf8Step(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

// All non-empty, non-overlapping matches of one line, left to right.
void searchLine(std::string_view line, int lineNo, const RE2& re, std::size_t limit,
                std::vector<Match>& out) {
  std::size_t pos = 0;
  std::size_t unitsAt = 0, bytesAt = 0;  // UTF-16 units counted up to byte `bytesAt`
  while (pos <= line.size() && out.size() < limit) {
    re2::StringPiece m;
    if (!re.Match(line, pos, line.size(), RE2::UNANCHORED, &m, 1)) return;
    std::size_t start = static_cast<std::size_t>(m.data() - line.data());
    if (m.empty()) {
      if (start >= line.size()) return;
      pos = start + utf8Step(line, start);
      continue;
    }
    unitsAt += utf16Length(line.substr(bytesAt, start - bytesAt));
    bytesAt = start;
    Preview p = makePreview(line, start);
    out.push_back(Match{lineNo, static_cast<int>(unitsAt),
                        static_cast<int>(utf16Length({m.data(), m.size()})), std::move(p.text),
                        static_cast<int>(p.col)});
    pos = start + m.size();
  }
}

std::string_view trimCR(std::string_view line) {
  for (int i = 0; i < 2 && !line.empty() && line.back() == '\r'; ++i)
    line.remove_suffix(1);
  return line;
}

std::string relative(const std::string& root, const std::string& path) {
  std::string rel = path.substr(std::min(path.size(), root.size()));
  while (!rel.empty() && (rel.front() == '/' || rel.front() == '\\'))
    rel.erase(0, 1);
  std::replace(rel.begin(), rel.end(), '\\', '/');
  return rel;
}

}  // namespace

bool wholeTextScan(const Query& q) {
  if (!q.regex) return true;
  const auto& p = q.pattern;
  return p.find('$') == std::string::npos && p.find("\\z") == std::string::npos &&
         p.find("\\A") == std::string::npos;
}

std::vector<Match> searchFile(const std::string& path, const RE2& re, std::size_t limit,
                              bool wholeText) {
  std::vector<Match> out;
  auto content = readText(path);
  if (!content) return out;
  std::string_view data = *content;
  std::size_t lineStart = 0;
  int lineNo = 1;
  while (lineStart <= data.size() && out.size() < limit) {
    if (wholeText) {
      // Jump to the line of the next match anywhere in the rest of the text.
      re2::StringPiece m;
      if (!re.Match(data, lineStart, data.size(), RE2::UNANCHORED, &m, 1)) break;
      std::size_t at = static_cast<std::size_t>(m.data() - data.data());
      while (true) {
        const void* nl = std::memchr(data.data() + lineStart, '\n', at - lineStart);
        if (nl == nullptr) break;
        lineStart = static_cast<std::size_t>(static_cast<const char*>(nl) - data.data()) + 1;
        ++lineNo;
      }
    }
    const void* nl = std::memchr(data.data() + lineStart, '\n', data.size() - lineStart);
    std::size_t lineEnd =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data.data()) : data.size();
    searchLine(trimCR(data.substr(lineStart, lineEnd - lineStart)), lineNo, re, limit, out);
    if (nl == nullptr) break;
    lineStart = lineEnd + 1;
    ++lineNo;
  }
  return out;
}

Result<SearchResult> run(const Context& ctx, const std::string& root, const Query& query) {
  auto re = TV_TRY(compile(query));
  const std::size_t maxResults =
      query.maxResults <= 0 ? kDefaultMaxResults : static_cast<std::size_t>(query.maxResults);
  auto candidates = TV_TRY(files(ctx, root, query.include, query.exclude));
  const bool wholeText = wholeTextScan(query);

  SearchResult result;
  result.scanned = static_cast<int>(candidates.size());
  std::vector<FileResult> kept;
  std::mutex collectMu;  // the collector's state: kept, result
  Context run = ctx.withCancel();
  std::atomic<std::size_t> next{0};  // the feeder: candidates go out in walk order

  auto searcher = [&] {
    while (!run.done()) {
      std::size_t i = next.fetch_add(1);
      if (i >= candidates.size()) return;
      auto matches = searchFile(candidates[i], *re, maxResults, wholeText);
      if (matches.empty()) continue;
      std::lock_guard lock(collectMu);
      if (run.done() || result.truncated) return;
      std::size_t room = maxResults - static_cast<std::size_t>(result.total);
      if (matches.size() > room) {
        matches.resize(room);
        result.truncated = true;
        run.cancel();
      }
      result.total += static_cast<int>(matches.size());
      if (!matches.empty())
        kept.push_back({candidates[i], relative(root, candidates[i]), std::move(matches)});
    }
  };
  {
    std::vector<std::jthread> pool;
    std::size_t n = std::min<std::size_t>(kSearchers, candidates.size());
    for (std::size_t k = 0; k < n; ++k)
      pool.emplace_back(searcher);
  }
  if (auto s = ctx.check(); !s) return fail(s.error());
  std::sort(kept.begin(), kept.end(),
            [](const FileResult& a, const FileResult& b) { return a.rel < b.rel; });
  if (!kept.empty()) result.files = std::move(kept);
  return result;
}

}  // namespace tv::search
