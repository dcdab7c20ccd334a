/*
 * Tests FrameReader against a scripted byte source. readAll drains a reader fed by Chunked and
 * records every body plus the text of the first error. Each table case runs with reads of 1, 3 and
 * 4096 bytes, so one stream is cut at many different points. Further tests cover a body far larger
 * than one read and the byte length that frame writes.
 */
#include "lsp/framing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv::lsp {
namespace {

// Feeds the stream in pieces of `step` bytes, so every header and body boundary also falls
// in the middle of a read.
struct Chunked {
  std::string data;
  std::size_t step;
  std::size_t pos = 0;
  // Hands out at most `step` bytes per call, fewer when the caller's span or the remaining data is
  // smaller. Once pos reaches the end, n is 0, which the reader takes as the end of the stream.
  Result<std::size_t> operator()(std::span<char> buf) {
    const std::size_t n = std::min({step, buf.size(), data.size() - pos});
    std::memcpy(buf.data(), data.data() + pos, n);
    pos += n;
    return n;
  }
};

struct Outcome {
  std::vector<std::string> bodies;
  std::string error;  // empty when the stream ended cleanly
};

Outcome readAll(const std::string& stream, std::size_t step, std::size_t maxBody = 1024) {
  // The source sits in a shared_ptr so that every copy of the lambda advances the same position.
  auto source = std::make_shared<Chunked>(Chunked{stream, step});
  FrameReader r([source](std::span<char> b) { return (*source)(b); }, maxBody);
  Outcome o;
  for (;;) {
    auto body = r.next();
    // An error ends the reading and only its text is kept, so a case's expected error is compared
    // with the message verbatim.
    if (!body) {
      o.error = body.error().text;
      return o;
    }
    // An empty optional is the clean end of the stream between messages.
    if (!*body) return o;
    o.bodies.push_back(**body);
  }
}

TEST(FrameReader, HeaderVariantsAndPartialReads) {
  struct Case {
    const char* name;
    std::string stream;
    std::vector<std::string> bodies;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"plain", "Content-Length: 2\r\n\r\n{}", {"{}"}, ""},
      {"name case and blanks",
       "content-length:   12  \r\n\r\n{\"a\":123456}",
       {"{\"a\":123456}"},
       ""},
      {"other header first", "Content-Type: x\r\nContent-Length: 3\r\n\r\n[1]", {"[1]"}, ""},
      {"only other headers", "Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1", {"1"}, ""},
      {"bare line feeds", "Content-Length: 4\n\ntrue", {"true"}, ""},
      {"line without colon", "junk\r\nContent-Length: 1\r\n\r\n7", {"7"}, ""},
      {"last length wins", "Content-Length: 9\r\nContent-Length: 2\r\n\r\nok", {"ok"}, ""},
      {"negative length", "Content-Length: -5\r\n\r\nContent-Length: 1\r\n\r\nx", {"x"}, ""},
      {"two messages", "Content-Length: 1\r\n\r\naContent-Length: 1\r\n\r\nb", {"a", "b"}, ""},
      {"body holds line feeds", "Content-Length: 5\r\n\r\n\r\n\r\n\n", {"\r\n\r\n\n"}, ""},
      {"end inside headers", "Content-Length: 3\r\n", {}, ""},
      {"end inside a body", "Content-Length: 10\r\n\r\nabc", {}, "unexpected EOF"},
      {"over the limit",
       "Content-Length: 1025\r\n\r\n",
       {},
       "message of 1025 bytes is over the limit of 1024 bytes"},
  };
  for (const auto& c : cases) {
    // Step 1 splits every header byte, 3 cuts CR LF pairs and length digits apart, and 4096
    // delivers each whole stream in one read.
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      const Outcome o = readAll(c.stream, step);
      EXPECT_EQ(o.bodies, c.bodies) << c.name << " step " << step;
      EXPECT_EQ(o.error, c.error) << c.name << " step " << step;
    }
  }
}

TEST(FrameReader, LargeBodyAcrossManyReads) {
  const std::string body(300000, 'x');
  // 300000 bytes at 7000 per read needs some 43 reads for the first body. The limit is raised to 1
  // MiB because readAll's default of 1024 would reject it.
  const Outcome o = readAll(frame(body) + frame("{}"), 7000, 1 << 20);
  ASSERT_EQ(o.bodies.size(), 2u);
  EXPECT_EQ(o.bodies[0], body);
  EXPECT_EQ(o.bodies[1], "{}");
}

TEST(Frame, WritesTheByteLength) {
  // é is two bytes in UTF-8, so the seven characters of the body make a length of 8.
  EXPECT_EQ(frame("{\"é\":1}"), "Content-Length: 8\r\n\r\n{\"é\":1}");
}

}  // namespace
}  // namespace tv::lsp
