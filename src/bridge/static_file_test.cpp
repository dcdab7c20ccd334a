/*
 * Checks httpDate and parseHttpDate in both directions and on rejected forms. It then runs a table
 * of requests through answerFile for a 1000-byte file whose time is half a second into the date
 * used in the headers. Each case names itself in any failure message, and every answer must carry
 * that date as Last-Modified. A last check covers a range on an empty file.
 */
#include "bridge/static_file.hpp"

#include <gtest/gtest.h>

namespace tv::bridge {
namespace {

TEST(StaticFile, HttpDatesBothWays) {
  EXPECT_EQ(httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  // Second 0 must come out as the start of 1970, a Thursday.
  EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  // 2000 is divisible by 400, so it is a leap year and 29 Feb must parse.
  EXPECT_EQ(parseHttpDate("Tue, 29 Feb 2000 23:59:59 GMT"), 951868799);
  // Each bad text fails a different check: empty, the two other date forms by length or
  // punctuation, an unknown month, a day the month lacks, hour 24, and a zone other than GMT.
  for (const char* bad : {"", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                          "Sun, 06 Nox 1994 08:49:37 GMT", "Sun, 30 Feb 1994 08:49:37 GMT",
                          "Sun, 06 Nov 1994 24:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 UTC"})
    EXPECT_EQ(parseHttpDate(bad), std::nullopt) << bad;
}

TEST(StaticFile, ConditionsAndRanges) {
  // floorSeconds drops the 500 ms, so Last-Modified equals date exactly; that is why "unchanged
  // since" gets 304 and "range of this copy" matches If-Range.
  const std::int64_t mtime = 784111777'500;  // half a second past the date below
  const std::string date = "Sun, 06 Nov 1994 08:49:37 GMT";
  struct Case {
    const char* what;
    FileRequest request;
    unsigned status;
    std::uint64_t offset, length;
    const char* contentRange;
  } cases[] = {
      {"plain", {}, 200, 0, 1000, ""},
      {"unchanged since", {.ifModifiedSince = date}, 304, 0, 0, ""},
      {"changed since", {.ifModifiedSince = "Sun, 06 Nov 1994 08:49:36 GMT"}, 200, 0, 1000, ""},
      {"unreadable date", {.ifModifiedSince = "yesterday"}, 200, 0, 1000, ""},
      {"first bytes", {.range = "bytes=0-99"}, 206, 0, 100, "bytes 0-99/1000"},
      {"open end", {.range = "bytes=900-"}, 206, 900, 100, "bytes 900-999/1000"},
      {"past the end is cut", {.range = "bytes=990-5000"}, 206, 990, 10, "bytes 990-999/1000"},
      {"last bytes", {.range = "bytes=-10"}, 206, 990, 10, "bytes 990-999/1000"},
      {"more last bytes than the file", {.range = "bytes=-5000"}, 206, 0, 1000, "bytes 0-999/1000"},
      {"starts past the end", {.range = "bytes=1000-"}, 416, 0, 0, "bytes */1000"},
      {"no last bytes", {.range = "bytes=-0"}, 416, 0, 0, "bytes */1000"},
      {"several ranges", {.range = "bytes=0-1,5-6"}, 200, 0, 1000, ""},
      {"other unit", {.range = "items=0-1"}, 200, 0, 1000, ""},
      {"backwards", {.range = "bytes=5-1"}, 200, 0, 1000, ""},
      {"not a number", {.range = "bytes=a-1"}, 200, 0, 1000, ""},
      {"range of this copy", {.range = "bytes=0-9", .ifRange = date}, 206, 0, 10, "bytes 0-9/1000"},
      {"range of an older copy",
       {.range = "bytes=0-9", .ifRange = "Sat, 05 Nov 1994 08:49:37 GMT"},
       200,
       0,
       1000,
       ""},
  };
  for (const auto& c : cases) {
    // Fields left out of a case's FileRequest are empty views, which answerFile treats as absent
    // headers.
    const FileAnswer a = answerFile(1000, mtime, c.request);
    EXPECT_EQ(a.status, c.status) << c.what;
    EXPECT_EQ(a.offset, c.offset) << c.what;
    EXPECT_EQ(a.length, c.length) << c.what;
    EXPECT_EQ(a.contentRange, c.contentRange) << c.what;
    EXPECT_EQ(a.lastModified, date) << c.what;
  }
  // With size 0, "bytes=0-" starts at or past the end, so not even the first byte can be served.
  EXPECT_EQ(answerFile(0, mtime, {.range = "bytes=0-"}).status, 416u);
}

}  // namespace
}  // namespace tv::bridge
