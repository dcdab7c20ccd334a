/*
 * Searches a folder for matches of a compiled query. run starts a pool of searcher threads, then
 * walks the folder on the calling thread, appending each candidate path to a shared vector. The
 * searchers take paths from that vector in walk order under feedMu. Each searcher calls
 * searchFile, which reads the text through readText, may jump ahead with a Locator, and hands each
 * line to searchLine. Each file's matches are merged into kept and result under collectMu and
 * capped at maxResults. After the pool joins, the files are sorted by relative path.
 */
#include "search/run.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "search/prefilter.hpp"
#include "search/text.hpp"
#include "search/walk.hpp"

namespace tv::search {
namespace {

// Gives the byte count of the character at i from its lead byte, so 0xE2 gives 3 and any byte
// below 0xC0 gives 1. The count is clipped to the text's end, so a cut-off sequence never steps
// past it.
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
  // out also holds the earlier lines' matches, so limit caps the whole file, not just this line.
  while (pos <= line.size() && out.size() < limit) {
    re2::StringPiece m;
    if (!re.Match(line, pos, line.size(), RE2::UNANCHORED, &m, 1)) return;
    std::size_t start = static_cast<std::size_t>(m.data() - line.data());
    // An empty match is never reported; the search resumes one whole character past it, and an
    // empty match at the line end ends the line.
    if (m.empty()) {
      if (start >= line.size()) return;
      pos = start + utf8Step(line, start);
      continue;
    }
    // Only the bytes since the previous match are measured. In "\xF0\x9F\x98\x80 bar", the match
    // at byte 5 gets col 2+1=3.
    unitsAt += utf16Length(line.substr(bytesAt, start - bytesAt));
    bytesAt = start;
    Preview p = makePreview(line, start);
    out.push_back(Match{lineNo, static_cast<int>(unitsAt),
                        static_cast<int>(utf16Length({m.data(), m.size()})), std::move(p.text),
                        static_cast<int>(p.col)});
    pos = start + m.size();
  }
}

// Drops at most two trailing carriage returns, so "$" in the expression matches before a "\r\n"
// line end: "one end\r" becomes "one end".
std::string_view trimCR(std::string_view line) {
  for (int i = 0; i < 2 && !line.empty() && line.back() == '\r'; ++i)
    line.remove_suffix(1);
  return line;
}

// Drops as many leading characters as root has, then the separators after them, so root "/t" and
// path "/t/a\\x.txt" give "a/x.txt".
std::string relative(const std::string& root, const std::string& path) {
  std::string rel = path.substr(std::min(path.size(), root.size()));
  while (!rel.empty() && (rel.front() == '/' || rel.front() == '\\'))
    rel.erase(0, 1);
  std::replace(rel.begin(), rel.end(), '\\', '/');
  return rel;
}

}  // namespace

// Any "$" counts, even an escaped one, which only gives up the whole-text scan.
bool wholeTextScan(const Query& q) {
  if (!q.regex) return true;
  const auto& p = q.pattern;
  return p.find('$') == std::string::npos && p.find("\\z") == std::string::npos &&
         p.find("\\A") == std::string::npos;
}

std::vector<Match> searchFile(const std::string& path, const RE2& re, std::size_t limit,
                              const Locator* locate) {
  std::vector<Match> out;
  auto content = readText(path);
  // A file that is unreadable, too large or binary yields no matches.
  if (!content) return out;
  std::string_view data = *content;
  std::size_t lineStart = 0;
  int lineNo = 1;
  while (lineStart <= data.size() && out.size() < limit) {
    if (locate != nullptr) {
      // Jump to the line of the next match anywhere in the rest of the text.
      auto found = locate->find(data, lineStart);
      if (!found) break;
      std::size_t at = *found;
      // Counts the newlines before the found offset, keeping lineNo right while moving lineStart
      // to the start of the line that holds it.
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
  // A query that fails to compile, such as an empty pattern, is returned as the error.
  auto re = TV_TRY(compile(query));
  // A maxResults of zero or below means kDefaultMaxResults.
  const std::size_t maxResults =
      query.maxResults <= 0 ? kDefaultMaxResults : static_cast<std::size_t>(query.maxResults);
  // The literal every match holds is found much faster than the expression itself.
  std::optional<Locator> filter = prefilter(query);
  // With no literal to look for, the expression itself can serve as the Locator over the whole
  // text, unless it depends on line or text ends.
  if (!filter && wholeTextScan(query)) filter.emplace(re);
  const Locator* locate = filter ? &*filter : nullptr;

  SearchResult result;
  std::vector<FileResult> kept;
  std::mutex collectMu;  // the collector's state: kept, result
  // Truncation cancels only this child context, so the searchers stop while the caller's ctx and
  // the walk go on.
  Context run = ctx.withCancel();

  // The feed: the walk appends candidates while the searchers take them in walk order.
  std::mutex feedMu;
  std::condition_variable feedCv;
  std::vector<std::string> candidates;
  // Index of the next path to hand out. Paths are never removed, so candidates.size() is the
  // scanned count at the end.
  std::size_t taken = 0;
  bool walked = false;

  auto nextCandidate = [&]() -> std::optional<std::string> {
    std::unique_lock lock(feedMu);
    feedCv.wait(lock, [&] { return taken < candidates.size() || walked || run.done(); });
    // Once the walk is done and every path is taken, or the run is cancelled, nothing is returned
    // and the searcher ends.
    if (run.done() || taken >= candidates.size()) return std::nullopt;
    return candidates[taken++];
  };
  auto searcher = [&] {
    while (auto path = nextCandidate()) {
      // Files are searched outside both locks, so the reads overlap across threads.
      auto matches = searchFile(*path, *re, maxResults, locate);
      if (matches.empty()) continue;
      std::lock_guard lock(collectMu);
      if (run.done() || result.truncated) return;
      // total never exceeds maxResults, so room cannot underflow. With a limit of 10, a total of 7
      // and a file with 6 matches, 3 are kept and truncated is set.
      std::size_t room = maxResults - static_cast<std::size_t>(result.total);
      if (matches.size() > room) {
        matches.resize(room);
        result.truncated = true;
        run.cancel();
        // Wakes searchers waiting for paths so they see the cancellation.
        feedCv.notify_all();
      }
      result.total += static_cast<int>(matches.size());
      // A file arriving when total already equals maxResults is cut to zero matches and not
      // listed.
      if (!matches.empty()) kept.push_back({*path, relative(root, *path), std::move(matches)});
    }
  };
  Status walk;
  {
    // The jthreads join when pool leaves this block, which is after walked is set, so every
    // searcher has finished before result is read.
    std::vector<std::jthread> pool;
    // hardware_concurrency may return 0, and the clamp raises that to one searcher.
    const unsigned processors = std::thread::hardware_concurrency();
    const unsigned searchers = std::clamp(processors, 1u, static_cast<unsigned>(kMaxSearchers));
    for (unsigned k = 0; k < searchers; ++k)
      pool.emplace_back(searcher);
    // The whole walk runs even after truncation, so `scanned` counts every candidate.
    walk = forEachFile(ctx, root, query.include, query.exclude, 0, [&](std::string path) {
      std::lock_guard lock(feedMu);
      candidates.push_back(std::move(path));
      feedCv.notify_one();
    });
    {
      // walked is set under feedMu so a searcher cannot check the predicate and then miss the
      // notification.
      std::lock_guard lock(feedMu);
      walked = true;
    }
    feedCv.notify_all();
  }
  // An ended caller context wins over any results gathered.
  if (auto s = ctx.check(); !s) return fail(s.error());
  if (!walk) return fail(walk.error());
  result.scanned = static_cast<int>(candidates.size());
  // Searchers finish in any order, so the files are put into relative-path order here.
  std::sort(kept.begin(), kept.end(),
            [](const FileResult& a, const FileResult& b) { return a.rel < b.rel; });
  if (!kept.empty()) result.files = std::move(kept);
  return result;
}

}  // namespace tv::search
