/*
 * Checks that fileUri escapes plain, punctuated and non-ASCII paths, and that revealing a missing
 * path fails with not_found.
 */
#include <gtest/gtest.h>

#include "platform/reveal.hpp"

namespace tv::platform {
namespace {

TEST(Reveal, FileUrisEscapeEverythingAListOrAUriCouldRead) {
  struct Case {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/home/ana/src/main.go", "file:///home/ana/src/main.go"},
      {"/tmp/a b,c#d%e", "file:///tmp/a%20b%2Cc%23d%25e"},
      {"/tmp/año", "file:///tmp/a%C3%B1o"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fileUri(c.path), c.uri) << c.path;
}

TEST(Reveal, AMissingEntryIsNotFound) {
  // The existence check comes first, so this fails before any file manager is contacted.
  auto r = revealInFileManager("/nonexistent-talvoro/x.txt");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Errc::not_found);
  EXPECT_EQ(r.error().text, "cannot reveal \"/nonexistent-talvoro/x.txt\": no such file or folder");
}

}  // namespace
}  // namespace tv::platform
