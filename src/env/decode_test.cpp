#include "env/decode.hpp"

#include <gtest/gtest.h>

namespace tv::env {
namespace {

TEST(Decode, DecodeText) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF\xFEU\0b\0u\0n\0t\0u\0\r\0\n\0"s, "Ubuntu\n"},
      {"U\0b\0u\0n\0t\0u\0\r\0\n\0"s, "Ubuntu\n"},  // no byte order mark
      {"line one\r\nline two\r\n", "line one\nline two\n"},
      {"x", "x"},
      {"A\0"s, "A"},                             // one zero in two bytes: UTF-16
      {"\0"s, "\0"s},                            // a single byte stays as it is
      {"a\0\xF1\0\xAC\x20"s, "añ€"},             // beyond ASCII
      {"a\0=\xD8\0\xDE"s, "a\xF0\x9F\x98\x80"},  // a surrogate pair: U+1F600
      {"=\xD8h\0i\0"s, "\xEF\xBF\xBDhi"},        // an unpaired surrogate
      {"h\0i\0!"s, "hi"},                        // an odd last byte is ignored
      {"caf\xC3\xA9 \0"s, "caf\xC3\xA9 \0"s},    // few zeros: UTF-8
  };
  for (const auto& [in, want] : cases)
    EXPECT_EQ(decodeText(in), want) << testing::PrintToString(in);
}

}  // namespace
}  // namespace tv::env
