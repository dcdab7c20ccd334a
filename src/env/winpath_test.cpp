/*
 * Table tests for the Windows path text functions clean, join, volumeName and isAbs, which run on
 * any host. Each row pairs an input with its expected result. The rows cover drives, shares,
 * device paths and ".." at a root, plus the relative results that would otherwise read as a drive
 * or a device path.
 */
#include "env/winpath.hpp"

#include <gtest/gtest.h>

namespace tv::winpath {
namespace {

TEST(WinPath, Clean) {
  // Relative paths keep surplus "..", while rooted ones drop it at the root. For example,
  // "abc/../../.." removes abc, then keeps two "..", giving ..\... In "//abc//" the volume is
  // "//abc/" with an empty share, so only the last separator is cleaned.
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},
      {"abc", "abc"},
      {"a/b/c", R"(a\b\c)"},
      {"abc//def//ghi/", R"(abc\def\ghi)"},
      {"abc/./def/../ghi/../jkl", R"(abc\jkl)"},
      {"abc/..", "."},
      {"abc/../../..", R"(..\..)"},
      {"/../abc", R"(\abc)"},
      {"/", R"(\)"},
      {"c:", "c:."},
      {R"(c:\)", R"(c:\)"},
      {"c:/foo//bar/", R"(c:\foo\bar)"},
      {R"(c:\abc\def\..\..)", R"(c:\)"},
      {R"(c:\..\abc)", R"(c:\abc)"},
      {R"(c:abc\..\..\.\.\..\def)", R"(c:..\..\def)"},
      {"//abc", R"(\\abc)"},
      {"///abc", R"(\\\abc)"},
      {"//abc//", R"(\\abc\\)"},
      {R"(\\wsl.localhost\Ubuntu)", R"(\\wsl.localhost\Ubuntu)"},
      {R"(\\WSL$\Ubuntu-22.04\)", R"(\\WSL$\Ubuntu-22.04\)"},
      {"//wsl.localhost/Debian/etc/", R"(\\wsl.localhost\Debian\etc)"},
      {R"(\\wsl.localhost\Ubuntu\a\..\..\b)", R"(\\wsl.localhost\Ubuntu\b)"},
      {R"(\\?\C:\x\..\y)", R"(\\?\C:\y)"},
      {"a/../c:", R"(.\c:)"},  // would otherwise read as drive C
      {R"(\a\..\??\c:\x)", R"(\.\??\c:\x)"},
  };
  for (const auto& [in, want] : cases)
    EXPECT_EQ(clean(in), want) << in;
}

TEST(WinPath, Join) {
  struct Case {
    std::initializer_list<std::string_view> elements;
    const char* want;
  };
  // A drive colon gets no separator after it, and cleaning the bare "C:" gives "C:.". A later
  // element that starts with separators never forms a share.
  const Case cases[] = {
      {{}, ""},
      {{"", ""}, ""},
      {{"directory", "file"}, R"(directory\file)"},
      {{R"(C:\Windows\)", "System32"}, R"(C:\Windows\System32)"},
      {{R"(C:\Windows\)", ""}, R"(C:\Windows)"},
      {{"C:", "a", "b"}, R"(C:a\b)"},
      {{"C:", "", "b"}, "C:b"},
      {{"C:", ""}, "C:."},
      {{"C:", R"(\a)"}, R"(C:\a)"},
      {{R"(\\host\share)", "foo"}, R"(\\host\share\foo)"},
      {{"//host/share", "foo/bar"}, R"(\\host\share\foo\bar)"},
      {{R"(\)", R"(\\a\b)", "c"}, R"(\a\b\c)"},  // never a share from later elements
      {{R"(\\)", "a", "b"}, R"(\\a\b)"},
      {{R"(a:\b\c)", R"(x\..\y:\..\..\z)"}, R"(a:\b\z)"},
      {{R"(\)", R"(??\a)"}, R"(\.\??\a)"},
  };
  // The failure message shows the expected value.
  for (const auto& c : cases)
    EXPECT_EQ(join(c.elements), c.want) << c.want;
}

TEST(WinPath, VolumeAndAbsolute) {
  struct Case {
    const char* path;
    const char* volume;
    bool abs;
  };
  // The volume comes back as written, forward slashes included. A colon after a non-letter, as in
  // "\:" or "1:x", names no drive.
  const Case cases[] = {
      {R"(c:\x)", "c:", true},
      {"c:x", "c:", false},
      {"c:", "c:", false},
      {R"(\x)", "", false},
      {"x", "", false},
      {R"(\\host\share\x)", R"(\\host\share)", true},
      {"//host/share", "//host/share", true},
      {R"(\\wsl$\Ubuntu)", R"(\\wsl$\Ubuntu)", true},
      {R"(\\?\C:\x)", R"(\\?\C:)", true},
      {R"(\\.\UNC\host\share\x)", R"(\\.\UNC\host\share)", true},
      {R"(\:)", "", false},  // no drive letter: a rooted path
      {"1:x", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(volumeName(c.path), c.volume) << c.path;
    EXPECT_EQ(isAbs(c.path), c.abs) << c.path;
  }
  // Found by fuzzing: a cleaned path cleans to itself.
  for (const char* p : {R"(\.\:)", R"(\:)", R"(.\:)", R"(a\..\c:)", R"(\??\x)", "c:"})
    EXPECT_EQ(clean(clean(p)), clean(p)) << p;
  EXPECT_EQ(clean(R"(\??\x)"), R"(\??\x)");
}

}  // namespace
}  // namespace tv::winpath
