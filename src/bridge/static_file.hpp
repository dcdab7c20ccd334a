#pragma once
// What a static file server answers for one file, as browsers expect of one: the date it
// changed, a 304 when the page's copy is still current, and single byte ranges for media that
// asks for them. Pure functions of the file's size and time and the request's header values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv::bridge {

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") for seconds since 1970, and back; only this
// form is read (browsers send back the Last-Modified value they got), anything else is none.
std::string httpDate(std::int64_t secondsSince1970);
std::optional<std::int64_t> parseHttpDate(std::string_view text);

struct FileRequest {
  std::string_view ifModifiedSince;
  std::string_view range;
  std::string_view ifRange;
};

struct FileAnswer {
  unsigned status = 200;     // 200, 206, 304 or 416
  std::uint64_t offset = 0;  // first byte of the body
  std::uint64_t length = 0;  // body bytes (0 for 304 and 416)
  std::string contentRange;  // for 206 and 416, else empty
  std::string lastModified;  // always set
};

// One range is served; a header with several, with another unit or that cannot be read is
// ignored and the whole file goes out, as the standard allows.
FileAnswer answerFile(std::uint64_t size, std::int64_t modTimeMs, const FileRequest& request);

}  // namespace tv::bridge
