/*
 * Answers a static file request from the file's size, its modification time in milliseconds and
 * three header values, with no I/O. answerFile floors the time to whole seconds and formats it
 * with httpDate. It checks If-Modified-Since through parseHttpDate first, so a 304 wins over any
 * range. Only then is Range read by parseRange, and only if If-Range matches the exact
 * Last-Modified text. parseRange reads each bound with number and reports "ignore the header" as
 * nullopt and "cannot be satisfied" as a zero-length Range.
 */
#include "bridge/static_file.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "base/ascii.hpp"

namespace tv::bridge {
namespace {

// Indexed by weekday::c_encoding(), where 0 is Sunday.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Position plus one is the month number; parseHttpDate searches this table, so names must match
// the header text exactly, case included.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The optional white space of HTTP headers.
std::string_view trim(std::string_view s) {
  return tv::trim(s, " \t");
}

// Decimal digits only, the whole text, no overflow.
std::optional<std::uint64_t> number(std::string_view s) {
  // Requires a digit first, so an empty text is no number.
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Overflow past the largest uint64_t gives result_out_of_range, and trailing non-digits leave
  // end short of the text's end; both are refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

struct Range {
  std::uint64_t offset = 0, length = 0;
};
// nullopt: serve the whole file; a range of length 0: nothing can be served (416).
std::optional<Range> parseRange(std::string_view header, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  header = trim(header);
  if (!header.starts_with(kUnit)) return std::nullopt;
  const std::string_view wanted = trim(header.substr(kUnit.size()));
  if (wanted.find(',') != std::string_view::npos) return std::nullopt;
  const auto dash = wanted.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view first = trim(wanted.substr(0, dash)), last = trim(wanted.substr(dash + 1));
  if (first.empty()) {  // the last n bytes
    const auto n = number(last);
    if (!n) return std::nullopt;
    // Suffix form: "bytes=-0", or any suffix of an empty file, cannot be satisfied.
    if (*n == 0 || size == 0) return Range{};
    // Example: size 1000 and "bytes=-10" give length 10 at offset 990; "bytes=-5000" is cut to
    // length 1000 at offset 0.
    const std::uint64_t length = std::min(*n, size);
    return Range{size - length, length};
  }
  const auto from = number(first);
  if (!from) return std::nullopt;
  // The end defaults to the last byte; for an empty file it is 0, and the check below then yields
  // the empty Range, since any start is at or past the end.
  std::uint64_t to = size == 0 ? 0 : size - 1;
  if (!last.empty()) {
    const auto given = number(last);
    // A last byte before the first makes the header unreadable, so it is ignored rather than
    // answered with 416.
    if (!given || *given < *from) return std::nullopt;
    // A last byte past the end is cut: "bytes=990-5000" on 1000 bytes ends at 999.
    to = std::min(to, *given);
  }
  if (*from >= size) return Range{};
  // Both ends count: 990 to 999 is 10 bytes. Here to >= *from, because from < size and any given
  // end is at least from.
  return Range{*from, to - *from + 1};
}

std::int64_t floorSeconds(std::int64_t ms) {
  // Rounds toward minus infinity, unlike integer division: -1500 ms gives -2, 1500 ms gives 1.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

}  // namespace

std::string httpDate(std::int64_t secondsSince1970) {
  using namespace std::chrono;
  const sys_seconds t{seconds{secondsSince1970}};
  // floor rather than a cast, so times before 1970 still land on the start of their own day and
  // hh_mm_ss gets a non-negative time of day.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  // The fixed form needs 29 characters plus the terminator for four-digit years.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                kDays[weekday{day}.c_encoding()].data(), static_cast<unsigned>(ymd.day()),
                kMonths[static_cast<unsigned>(ymd.month()) - 1].data(),
                static_cast<int>(ymd.year()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return buf;
}

std::optional<std::int64_t> parseHttpDate(std::string_view text) {
  using namespace std::chrono;
  // "Sun, 06 Nov 1994 08:49:37 GMT"
  text = trim(text);
  // The weekday name only has to fill three characters; it is not compared with the date.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
      text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  unsigned month = 0;
  // Leaves month at 12 when no name matches, which the check below treats as failure.
  while (month < 12 && kMonths[month] != text.substr(8, 3))
    ++month;
  const auto dd = number(text.substr(5, 2)), yyyy = number(text.substr(12, 4)),
             hh = number(text.substr(17, 2)), mm = number(text.substr(20, 2)),
             ss = number(text.substr(23, 2));
  // A seconds value of 60 passes and is added as 60 seconds, carrying into the next minute.
  if (month == 12 || !dd || !yyyy || !hh || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 60)
    return std::nullopt;
  const year_month_day ymd{year{static_cast<int>(*yyyy)}, std::chrono::month{month + 1},
                           day{static_cast<unsigned>(*dd)}};
  // Rejects days the month lacks, such as 30 Feb.
  if (!ymd.ok()) return std::nullopt;
  const auto t = sys_days{ymd} + hours{*hh} + minutes{*mm} + seconds{*ss};
  return t.time_since_epoch().count();
}

FileAnswer answerFile(std::uint64_t size, std::int64_t modTimeMs, const FileRequest& request) {
  FileAnswer a;
  // Whole seconds, since HTTP dates carry no fraction; without this a file at 37.5 s would look
  // newer than an If-Modified-Since of 37 s and never get a 304.
  const std::int64_t modified = floorSeconds(modTimeMs);
  a.lastModified = httpDate(modified);
  if (!request.ifModifiedSince.empty()) {
    // An unreadable date falls through to a normal answer.
    if (auto since = parseHttpDate(request.ifModifiedSince); since && modified <= *since) {
      a.status = 304;
      return a;
    }
  }
  a.length = size;
  // With no Range header, the default status 200 and offset 0 send the whole file.
  if (request.range.empty()) return a;
  // A range of a copy that has changed since would mix two versions: send the whole file.
  if (!request.ifRange.empty() && trim(request.ifRange) != a.lastModified) return a;
  const auto range = parseRange(request.range, size);
  if (!range) return a;
  if (range->length == 0) {
    a.status = 416;
    a.length = 0;
    a.contentRange = "bytes */" + std::to_string(size);
    return a;
  }
  a.status = 206;
  a.offset = range->offset;
  a.length = range->length;
  // The end is inclusive: offset 0 and length 100 give "bytes 0-99/1000".
  a.contentRange = "bytes " + std::to_string(range->offset) + "-" +
                   std::to_string(range->offset + range->length - 1) + "/" + std::to_string(size);
  return a;
}

}  // namespace tv::bridge
