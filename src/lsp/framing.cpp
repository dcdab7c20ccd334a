/*
 * Writes and reads messages framed by a Content-Length header, as in the Language Server Protocol.
 * frame puts the header in front of a body. FrameReader pulls bytes through the read callback into
 * one buffer, with pos_ marking how much of it has been consumed. line() cuts out header lines,
 * and next() collects a header block and then takes exactly the declared number of body bytes. A
 * header block without a usable length is skipped, and an end of stream between messages gives an
 * empty optional rather than an error.
 */
#include "lsp/framing.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/ascii.hpp"

namespace tv::lsp {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// A header line longer than this is no header: the stream is not speaking the protocol.
constexpr std::size_t kMaxHeaderLine = 64 * 1024;

// A decimal integer with an optional sign; anything else counts as 0.
long long lengthValue(std::string_view s) {
  // from_chars does not accept a leading '+', so it is removed here. "+12" gives 12, "12x" gives
  // 0, and "-5" gives -5, which next() then skips.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return v;
}

}  // namespace

std::string frame(std::string_view body) {
  // For example, the body "{}" becomes "Content-Length: 2\r\n\r\n{}".
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out.append(body);
  return out;
}

FrameReader::FrameReader(ReadSome read, std::size_t maxBody)
    : read_(std::move(read)), maxBody_(maxBody) {}

Status FrameReader::fill() {
  // A fully consumed buffer is emptied. Otherwise the consumed prefix is erased only once it is
  // larger than a chunk, so the erase cost is spread over many reads.
  if (pos_ > 0 && pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  } else if (pos_ > kChunk) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  const std::size_t have = buf_.size();
  buf_.resize(have + kChunk);
  auto got = read_(std::span(buf_.data() + have, kChunk));
  // The buffer shrinks back to the bytes actually read; on error nothing is kept from this read.
  buf_.resize(have + (got ? *got : 0));
  if (!got) return fail(got.error());
  // A read of zero bytes marks the end of the stream.
  if (*got == 0) eof_ = true;
  return {};
}

Result<std::optional<std::string>> FrameReader::line() {
  for (;;) {
    const auto lf = buf_.find('\n', pos_);
    if (lf != std::string::npos) {
      std::string_view l(buf_.data() + pos_, lf - pos_);
      pos_ = lf + 1;
      // Stripping '\r' lets both CRLF and bare LF line ends work.
      while (!l.empty() && (l.back() == '\r' || l.back() == '\n'))
        l.remove_suffix(1);
      return std::optional<std::string>(std::string(l));
    }
    if (buf_.size() - pos_ > kMaxHeaderLine) return fail("header line too long");
    // At the end of the stream, an unterminated remainder is not returned as a line.
    if (eof_) return std::optional<std::string>();
    TV_TRY(fill());
  }
}

Result<std::optional<std::string>> FrameReader::next() {
  for (;;) {
    std::optional<long long> length;
    for (;;) {
      auto l = TV_TRY(line());
      if (!l) return std::optional<std::string>();
      if (l->empty()) break;
      const auto colon = l->find(':');
      if (colon == std::string::npos) continue;
      if (!equalFold(trim(std::string_view(*l).substr(0, colon)), "Content-Length")) continue;
      // When several Content-Length headers appear, the last one wins.
      length = lengthValue(trim(std::string_view(*l).substr(colon + 1)));
    }
    // With no length or a negative one, the whole header block is dropped and the next block is
    // read. An unparseable value counts as 0, which yields an empty body.
    if (!length || *length < 0) continue;
    const auto want = static_cast<unsigned long long>(*length);
    // The limit is checked before any body bytes are awaited, so an oversized claim never makes
    // the buffer grow.
    if (want > maxBody_) {
      return fail("message of " + std::to_string(want) + " bytes is over the limit of " +
                      std::to_string(maxBody_) + " bytes",
                  Errc::invalid_argument);
    }
    while (buf_.size() - pos_ < want) {
      // An end of stream in the middle of a body is an error, unlike an end between messages.
      if (eof_) return fail("unexpected EOF");
      TV_TRY(fill());
    }
    std::string body = buf_.substr(pos_, want);
    pos_ += want;
    return std::optional<std::string>(std::move(body));
  }
}

}  // namespace tv::lsp
