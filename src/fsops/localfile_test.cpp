/*
 * Tests for the /localfile rules. They cover extension lookup by the suffix of the last element,
 * which paths count as servable on each host, and full queries. A query must either name an image
 * file with the expected headers or fall back to the 404 answer.
 */
#include "fsops/localfile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "testing/temp_folder.hpp"

namespace tv::fsops {
namespace {

namespace fs = std::filesystem;
using platform::HostOs;

TEST(LocalFile, ImageTypesByLastExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"C:\\img\\Logo.PNG", "image/png"},
      {"/a/b.jpeg", "image/jpeg"},
      {"/a/b.svg", "image/svg+xml"},
      {"/a/b.ico", "image/x-icon"},
      {"C:\\dir.png\\file", ""},
      {"/dir.png/file", ""},
      {"/x/a.txt", ""},
      {"/x/noext", ""},
  };
  // Letter case in the extension is ignored, and a dot in a folder name does not count.
  for (const auto& c : cases)
    EXPECT_EQ(imageContentType(c.path), c.type) << c.path;
}

TEST(LocalFile, ServablePathsByTheHostsRules) {
  struct Case {
    HostOs host;
    std::string_view path;
    bool servable;
  };
  // The same path can be servable on one host and not on the other; among UNC paths only WSL
  // shares are allowed.
  for (const Case& c : {
           Case{HostOs::posix, "/home/a.png", true}, Case{HostOs::posix, "a.png", false},
           Case{HostOs::posix, "C:\\a.png", false}, Case{HostOs::windows, "C:\\a.png", true},
           Case{HostOs::windows, "c:/a.png", true}, Case{HostOs::windows, "C:a.png", false},
           Case{HostOs::windows, "\\a.png", false}, Case{HostOs::windows, "/home/a.png", false},
           Case{HostOs::windows, "\\\\wsl.localhost\\Ubuntu\\a.png", true},
           Case{HostOs::windows, "\\\\wsl$\\Ubuntu\\a.png", true},
           Case{HostOs::windows, "\\\\fileserver\\share\\a.png", false},  // another machine
       }) {
    EXPECT_EQ(servablePath(c.path, c.host), c.servable) << c.path;
  }
}

TEST(LocalFile, ServesOnlyAbsoluteImagePaths) {
  const test::TempFolder folder("localfile");
  const fs::path dir = folder.path();
  // The space and the upper-case extension exercise both decoding and case-insensitive matching.
  std::ofstream(dir / "Logo Big.PNG") << "png";
  std::ofstream(dir / "a.txt") << "text";

  // Percent-encoded, with a cache-busting member after it.
  std::string encoded;
  // Only '/' and ' ' are encoded, which is enough for the temporary folder's POSIX path.
  for (char c : (dir / "Logo Big.PNG").string())
    encoded += c == '/' ? std::string("%2F") : c == ' ' ? std::string("%20") : std::string(1, c);
  // The v member after path is ignored.
  auto ok = localFile("path=" + encoded + "&v=123");
  EXPECT_EQ(ok.status, 200u);
  EXPECT_EQ(ok.contentType, "image/png");
  // filePath is exactly the decoded path.
  EXPECT_EQ(ok.filePath, (dir / "Logo Big.PNG").string());
  ASSERT_EQ(ok.headers.size(), 2u);
  EXPECT_EQ(ok.headers[0].second, "default-src 'none'; style-src 'unsafe-inline'; sandbox");
  EXPECT_EQ(ok.headers[1].second, "no-cache");

  // Refused in turn: a non-image file, a relative path, no path member, an undecodable escape, and
  // a NUL hidden before ".png".
  for (const std::string& query : std::vector<std::string>{
           "path=" + (dir / "a.txt").string(), "path=img%2Fa.png", std::string("v=1"),
           std::string("path=%zz.png"), std::string("path=/dev/null%00.png")}) {
    auto a = localFile(query);
    EXPECT_EQ(a.status, 404u) << query;
    EXPECT_EQ(a.body, "404 page not found");
    // A refused query never names a file.
    EXPECT_TRUE(a.filePath.empty());
  }
}

}  // namespace
}  // namespace tv::fsops
