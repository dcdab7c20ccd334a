/*
 * Checks rewriteURIs with the server-to-client translation of an Ubuntu WSL server. A string or
 * member name that is a whole file URI changes, while the rest of the message is written compactly
 * with sorted members. A message without "file:" passes untouched, and broken JSON that holds a
 * URI is refused.
 */
#include "lsp/rewrite.hpp"

#include <gtest/gtest.h>

#include "base/json.hpp"
#include "lsp/uri.hpp"

namespace tv::lsp {
namespace {

// The environment whose server-side Linux paths become wsl.localhost URIs or drive URIs on the way
// to the page.
const Env kUbuntu{"wsl", "Ubuntu"};

// Adapts ServerToClient, with its default host, to the Translation signature that rewriteURIs
// takes.
std::optional<std::string> toClient(std::string_view uri) {
  return ServerToClient(kUbuntu, uri);
}

// Each case is a message in and the exact text wanted out; "file: inside a longer text" shows that
// only strings beginning with file: are offered to the translation.
TEST(RewriteURIs, FileStringsChangeAndTheRestIsWrittenCompactAndSorted) {
  struct Case {
    const char* name;
    std::string in, want;
  };
  const std::vector<Case> cases = {
      {"no file: at all, not even JSON", "not json {", "not json {"},
      {"no file: at all, spacing and order kept", R"({"b": 1, "a": 2})", R"({"b": 1, "a": 2})"},
      {"numbers kept, spacing dropped, members sorted",
       " {\"id\": 12345678901234567890, \"x\": 1.50,\n\t\"uri\": \"file:///home/u/a.go\", "
       "\"e\": -0.0e+5} \r\n",
       R"({"e":-0.0e+5,"id":12345678901234567890,"uri":"file://wsl.localhost/Ubuntu/home/u/a.go","x":1.50})"},
      {"nested objects sorted, arrays keep their order",
       R"({"z":[{"b":true,"a":null},{"d":[],"c":{}}],"uri":"file:///h","a":{"y":1,"x":2}})",
       R"({"a":{"x":2,"y":1},"uri":"file://wsl.localhost/Ubuntu/h","z":[{"a":null,"b":true},{"c":{},"d":[]}]})"},
      {"names sort by their decoded bytes; equal names keep their order",
       R"({"\u0062":1,"a":2,"é":3,"f":4,"a":5,"u":"file:///h"})",
       R"({"a":2,"a":5,"\u0062":1,"f":4,"u":"file://wsl.localhost/Ubuntu/h","é":3})"},
      {"member names keyed by URI, sorted as translated",
       R"({"changes":{"file:///home/b":[],"file:///mnt/c/w/a.go":[{"newText":"file:///x"}]}})",
       R"({"changes":{"file:///C:/w/a.go":[{"newText":"file://wsl.localhost/Ubuntu/x"}],"file://wsl.localhost/Ubuntu/home/b":[]}})"},
      {"file: inside a longer text stays", R"(["see file:///x", "afile:///y"])",
       R"(["see file:///x","afile:///y"])"},
      {"escaped slashes are read", R"(["file:\/\/\/home\/a"])",
       R"(["file://wsl.localhost/Ubuntu/home/a"])"},
      {"untranslatable kept as written", R"(["file:name\u0041"])", R"(["file:name\u0041"])"},
      {"escapes elsewhere untouched", R"({"t":"<a&b>\u00e9\n","u":"file:///h"})",
       R"({"t":"<a&b>\u00e9\n","u":"file://wsl.localhost/Ubuntu/h"})"},
  };
  for (const auto& c : cases) {
    auto got = rewriteURIs(c.in, toClient);
    ASSERT_TRUE(got) << c.name << ": " << got.error().text;
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

// Each input fails in a different way: an unclosed object, a missing colon, a trailing comma, text
// after the value, and a number with a leading zero.
TEST(RewriteURIs, BrokenJsonWithAFileUriFails) {
  for (const char* bad : {R"({"uri": "file:///x")", R"({"uri" "file:///x"})", R"(["file:///x",])",
                          R"(["file:///x"] extra)", R"(["file:///x", 01])"}) {
    EXPECT_FALSE(rewriteURIs(bad, toClient)) << bad;
  }
  // A hundred thousand unclosed arrays around a URI must also end in an error.
  std::string deep(100000, '[');
  deep += "\"file:///x\"";
  EXPECT_FALSE(rewriteURIs(deep, toClient));
}

// Parsing the output back shows that a space becomes %20 and that the ampersand, which encodePath
// leaves as it is, survives as valid JSON.
TEST(RewriteURIs, TranslatedTextIsValidJson) {
  auto got = rewriteURIs(R"({"uri":"file:///home/a b/&c.go"})", toClient);
  ASSERT_TRUE(got);
  auto parsed = json::parse(*got);
  ASSERT_TRUE(parsed) << *got;
  EXPECT_EQ(parsed->at("uri").as_string(), "file://wsl.localhost/Ubuntu/home/a%20b/&c.go");
}

}  // namespace
}  // namespace tv::lsp
