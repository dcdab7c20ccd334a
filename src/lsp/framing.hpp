#pragma once
// The base protocol's framing on a server's standard streams: a header block of
// "Name: value" lines ended by an empty line, then exactly Content-Length bytes of body.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace tv::lsp {

// No message comes near this; a larger length is a broken or hostile server, and allocating
// it could take the whole process down.
inline constexpr std::size_t kMaxMessageBytes = 64u << 20;

// "Content-Length: N\r\n\r\n" followed by the body.
std::string frame(std::string_view body);

class FrameReader {
 public:
  // Blocks until some bytes arrive; 0 at the end of the stream.
  using ReadSome = std::function<Result<std::size_t>(std::span<char>)>;

  explicit FrameReader(ReadSome read, std::size_t maxBody = kMaxMessageBytes);

  // The next body. Nothing when the stream ended between messages; an error when it ended
  // inside a body ("unexpected EOF"), when a read failed, or when a length is over the limit
  // (Errc::invalid_argument). Header blocks without a usable Content-Length carry no body and
  // are skipped. Header lines may end in CR LF or a bare LF; names are matched ignoring case,
  // other headers are ignored, and of two lengths the last counts.
  Result<std::optional<std::string>> next();

 private:
  // One line without its ending, or nothing at the end of the stream.
  Result<std::optional<std::string>> line();
  Status fill();

  ReadSome read_;
  std::size_t maxBody_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

}  // namespace tv::lsp
