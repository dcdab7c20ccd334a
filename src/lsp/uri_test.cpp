/*
 * Tests URI translation in both directions for a host server and an Ubuntu WSL server on both
 * kinds of host, together with the inputs that are refused and the path and root helpers.
 */
#include "lsp/uri.hpp"

#include <gtest/gtest.h>

namespace tv::lsp {
namespace {

// A host server: not WSL, with no distribution.
const Env kWindows{"windows", ""};
const Env kUbuntu{"wsl", "Ubuntu"};

TEST(Uri, TranslationBothWays) {
  struct Case {
    bool toServer;
    Env env;
    HostOs host;
    std::string in, want;
  };
  const auto win = HostOs::windows, posix = HostOs::posix;
  // toServer picks ClientToServer or ServerToClient for each row, and the host field makes
  // passesUnchanged apply or not.
  const std::vector<Case> cases = {
      {true, kWindows, win, "file:///c%3A/work/a.go", "file:///c:/work/a.go"},
      {true, kUbuntu, win, "file://wsl.localhost/Ubuntu/home/user/a.go", "file:///home/user/a.go"},
      {true, kUbuntu, win, "file:///C:/work/a.go", "file:///mnt/c/work/a.go"},
      {true, kUbuntu, posix, "file://wsl$/Ubuntu/home/user/my%20app/a.go",
       "file:///home/user/my%20app/a.go"},
      {true, kWindows, posix, "file:///tmp/a%20b.go", "file:///tmp/a%20b.go"},
      {true, kWindows, win, "file://localhost/C:/x.go", "file:///C:/x.go"},
      {false, kUbuntu, win, "file:///home/user/a.go", "file://wsl.localhost/Ubuntu/home/user/a.go"},
      {false, kUbuntu, win, "file:///mnt/c/work/a.go", "file:///C:/work/a.go"},
      {false, kWindows, win, "file:///C:/work/my%20app/a.go", "file:///C:/work/my%20app/a.go"},
      {false, kWindows, posix, "file:///tmp/x%3Fy.go", "file:///tmp/x%3Fy.go"},
      // A host server on a POSIX host: its URIs and the page's pass as they are.
      {true, kWindows, posix, "file:///c%3A/x", "file:///c%3A/x"},
      {false, kWindows, posix, "file:///c%3A/x", "file:///c%3A/x"},
      {false, kWindows, posix, "file:///C:/work/a.go", "file:///C:/work/a.go"},
      {false, kWindows, posix, "file://localhost/tmp/a%20b.go", "file://localhost/tmp/a%20b.go"},
      // The WSL rules hold on every host.
      {false, kUbuntu, posix, "file:///mnt/c/work/a.go", "file:///C:/work/a.go"},
      {false, kUbuntu, posix, "file:///home/user/a.go",
       "file://wsl.localhost/Ubuntu/home/user/a.go"},
      {true, kUbuntu, posix, "file:///C:/work/a.go", "file:///mnt/c/work/a.go"},
  };
  for (const auto& c : cases) {
    auto got =
        c.toServer ? ClientToServer(c.env, c.in, c.host) : ServerToClient(c.env, c.in, c.host);
    ASSERT_TRUE(got) << c.in;
    EXPECT_EQ(*got, c.want) << (c.toServer ? "to server " : "to client ") << c.in;
  }
  // Another scheme, an opaque file: URI and a bad percent escape are refused in both directions
  // with the default host.
  for (const char* notFile : {"untitled:Untitled-1", "http://x/a.go", "file:bare", "file:///%zz"}) {
    EXPECT_FALSE(ClientToServer(kUbuntu, notFile)) << notFile;
    EXPECT_FALSE(ServerToClient(kUbuntu, notFile)) << notFile;
  }
}

TEST(Uri, PathsAndRoots) {
  EXPECT_EQ(uriToPath("file:///C:/work/a.go"), "/C:/work/a.go");
  EXPECT_EQ(uriToPath("file://server/share/a%20b"), "\\\\server\\share\\a b");
  // The scheme is matched regardless of case, and both the query and the fragment are dropped.
  EXPECT_EQ(uriToPath("FILE:///x?q#f"), "/x");
  EXPECT_EQ(PathToURI("C:\\work\\a b?.go"), "file:///C:/work/a%20b%3F.go");
  EXPECT_EQ(PathToURI("\\\\wsl.localhost\\Ubuntu\\home\\é"),
            "file://wsl.localhost/Ubuntu/home/%C3%A9");
  EXPECT_EQ(PathToURI("/tmp/a.go"), "file:///tmp/a.go");
  EXPECT_EQ(lspRootURI("", HostOs::windows), "");
  // The trailing backslash is dropped, and wsl.localhost stays the URI's host.
  EXPECT_EQ(lspRootURI("\\\\wsl.localhost\\Ubuntu\\home\\user\\app\\", HostOs::windows),
            "file://wsl.localhost/Ubuntu/home/user/app");
  EXPECT_EQ(lspRootURI("C:/work//x/../app/", HostOs::windows), "file:///C:/work/app");
  EXPECT_EQ(lspRootURI("/home/u/./app/", HostOs::posix), "file:///home/u/app");
  // A UNC root takes the Windows rules even on a POSIX host, because it does not begin with "/".
  EXPECT_EQ(lspRootURI("\\\\wsl$\\Debian\\srv", HostOs::posix), "file://wsl$/Debian/srv");
}

}  // namespace
}  // namespace tv::lsp
