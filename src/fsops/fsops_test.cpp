/*
 * Tests for the fsops functions on real files in a temporary folder. Decoding and encoding go
 * through tables. Reads check the size limit, folders, missing files, and a FIFO that must not
 * block. Writes check line-ending conversion and kept mode and links, and also that a failing
 * write leaves the old content and no extra file; the disk-full case re-runs this binary under a
 * file-size limit. Listing order, entry rules and the per-host path rules complete it.
 */
#include "fsops/fsops.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "fsops/host_path.hpp"
#include "platform/process.hpp"
#include "platform/test_fifo.hpp"
#include "testing/temp_folder.hpp"

namespace tv::fsops {
namespace {

namespace fs = std::filesystem;

TEST(ReadFile, DecodingTable) {
  // Each case holds raw file bytes and the expected decoding; a null content means decodeText must
  // refuse the bytes.
  struct Case {
    std::string bytes;
    const char* content;  // null: refused as binary
    const char* eol;
    bool bom;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "a\r\nb",
       "a\r\nb", "\r\n", true},
      {"a\nb\r\nc\r\n", "a\nb\r\nc\r\n", "\n", false},
      {"", "", "\n", false},
      {"\nx\r\n", "\nx\r\n", "\n", false},
      {"caf\xE9", nullptr, "", false},                 // Latin-1
      {std::string("a\0b\0", 4), nullptr, "", false},  // UTF-16
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\n", false},
  };
  for (const auto& c : cases) {
    // With mixed endings the first one wins, so "a\nb\r\nc\r\n" reports "\n". Empty input defaults
    // to "\n", and a BOM is stripped from content but recorded in bom.
    auto got = decodeText(c.bytes);
    if (c.content == nullptr) {
      ASSERT_FALSE(got);
      // Invalid UTF-8 and embedded NULs get the same message.
      EXPECT_EQ(got.error().text, "binary or non UTF-8 file");
      continue;
    }
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(got->content, c.content);
    EXPECT_EQ(got->eol, c.eol);
    EXPECT_EQ(got->bom, c.bom);
  }
}

TEST(ReadFile, SizeLimitFoldersAndMissingFiles) {
  test::TempFolder f("fsops");
  // A file of exactly kMaxReadBytes is accepted; one byte more is refused below.
  auto ok = readFile(f.put("ok", std::string(kMaxReadBytes, 'a')));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->path, f.at("ok"));
  EXPECT_GT(ok->modTime, 1'600'000'000'000);
  EXPECT_EQ(readFile(f.put("big", std::string(kMaxReadBytes + 1, 'a'))).error().text,
            "file too large to open (20 MB)");
  // A folder is refused by name, and a missing file carries Errc::not_found.
  EXPECT_EQ(readFile(f.path().string()).error().text, f.path().string() + " is a directory");
  EXPECT_TRUE(readFile(f.at("missing")).error().is(Errc::not_found));
  const platform::TestFifo fifo(f.at("pipe.txt"));
  // finishesPromptly guards against readFile blocking on a FIFO that has no writer; readFile must
  // refuse it as not a regular file.
  EXPECT_TRUE(platform::finishesPromptly(fifo, [&] {
    EXPECT_EQ(readFile(fifo.path).error().text, fifo.path + " is not a regular file");
  }));
}

TEST(WriteFile, ConversionsTable) {
  // Each case writes content with an eol and BOM choice and compares the stored bytes. A lone "\r"
  // is left alone, and any eol other than "\r\n", such as "lf", stores LF.
  struct Case {
    const char* content;
    const char* eol;
    bool bom;
    const char* want;
  } cases[] = {
      {"a\nb", "\r\n", true,
       "\xEF\xBB\xBF"
       "a\r\nb"},
      {"a\r\nb", "\n", false, "a\nb"},
      {"a\r\nb\nc", "\r\n", false, "a\r\nb\r\nc"},
      {"a\rb", "\n", false, "a\rb"},
      {"x\n", "lf", false, "x\n"},
  };
  test::TempFolder f("fsops");
  // Every pass rewrites the same file, and the time returned must equal what modTime reads
  // afterwards.
  for (const auto& c : cases) {
    auto t = writeFile(f.at("w.txt"), c.content, c.eol, c.bom);
    ASSERT_TRUE(t) << t.error().text;
    EXPECT_EQ(*t, modTime(f.at("w.txt")));
    EXPECT_EQ(f.read("w.txt"), c.want);
  }
  // writeFile created this file on the first pass, so this checks the mode a new file gets.
  EXPECT_EQ(fs::status(f.at("w.txt")).permissions() & fs::perms::all, fs::perms(0644));
}

TEST(WriteFile, KeepsModeAndLinksAndIsAtomic) {
  test::TempFolder f("fsops");
  auto target = f.put("real.txt", "old");
  fs::permissions(target, fs::perms(0600));
  // Writing through link.txt must change real.txt, keep link.txt a link, and leave the 0600 mode
  // in place.
  fs::create_symlink("real.txt", f.path() / "link.txt");
  ASSERT_TRUE(writeFile(f.at("link.txt"), "new", "\n", false));
  EXPECT_TRUE(fs::is_symlink(f.path() / "link.txt"));
  EXPECT_EQ(f.read("real.txt"), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));

  // A folder where nothing can be created: the write fails and the old content stays.
  auto locked = f.put("ro/file.txt", "keep me");
  // With 0555 no entry can be created in ro, so a write that needs a new file there cannot
  // succeed.
  fs::permissions(f.path() / "ro", fs::perms(0555));
  auto s = writeFile(locked, "lost", "\n", false);
  // A process that bypasses permission checks can write anyway, which would make the rest of the
  // test meaningless.
  if (s) GTEST_SKIP() << "running with rights that ignore folder permissions";
  EXPECT_EQ(f.read("ro/file.txt"), "keep me");
  // One remaining entry means no temporary file was left behind by the failure.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.path() / "ro"), fs::directory_iterator()), 1);
}

// Run by the next test in a child whose file size limit is a few hundred bytes.
TEST(WriteFile, SizeLimitChild) {
  // The parent test passes the path of its file through this variable.
  const char* target = std::getenv("TALVORO_FSOPS_LIMITED_WRITE");
  if (target == nullptr)
    GTEST_SKIP() << "runs only as the child of WriteFile.DiskFullLeavesOldContent";
  // 1 << 16 is 65536 bytes, far beyond a limit of one block, so the write must fail.
  auto s = writeFile(target, std::string(1 << 16, 'n'), "\n", false);
  ASSERT_FALSE(s);
  // The error message must name the file.
  EXPECT_NE(s.error().text.find(target), std::string::npos) << s.error().text;
}

TEST(WriteFile, DiskFullLeavesOldContent) {
  test::TempFolder f("fsops");
  auto target = f.put("full/file.txt", "old content");
  // The child is this same test binary, found through /proc/self/exe.
  std::string self = fs::read_symlink("/proc/self/exe").string();
  // The shell ignores the signal a too-large write raises, so the write fails with an error.
  auto done = platform::run({.program = "/bin/sh",
                             .args = {"-c",
                                      "trap '' XFSZ; ulimit -f 1; exec \"$0\" "
                                      "--gtest_filter=WriteFile.SizeLimitChild",
                                      self},
                             .env = {"TALVORO_FSOPS_LIMITED_WRITE=" + target}});
  ASSERT_TRUE(done);
  // sh -c takes self as $0, so exec replaces the shell with this binary. A signal ignored before
  // exec stays ignored after it, so the oversize write returns an error instead of killing the
  // child.
  EXPECT_TRUE(done->status.success()) << done->out << done->err;
  // The child must actually run SizeLimitChild and pass it, not skip it.
  EXPECT_NE(done->out.find("[  PASSED  ] 1 test"), std::string::npos) << done->out;
  EXPECT_EQ(f.read("full/file.txt"), "old content");
  // The folder still holds only the original file.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.path() / "full"), fs::directory_iterator()), 1);
}

TEST(ListDir, FoldersFirstThenCaseInsensitiveNames) {
  test::TempFolder f("fsops");
  f.put("b.txt", "");
  f.put("A.txt", "");
  f.put(".hidden", "");
  fs::create_directory(f.path() / "z");
  // y-link points to a folder and dangling to nothing; the expected order sorts each link by what
  // it leads to.
  fs::create_directory_symlink(f.path() / "z", f.path() / "y-link");
  fs::create_symlink(f.path() / "gone", f.path() / "dangling");
  auto got = listDir(f.path().string());
  ASSERT_TRUE(got);
  std::vector<std::string> names;
  for (const auto& e : *got)
    names.push_back(e.name + (e.isDir ? "/" : ""));
  // Folders come first, then files in case-insensitive order; ".hidden" is listed and sorts before
  // the letters.
  EXPECT_EQ(names,
            (std::vector<std::string>{"y-link/", "z/", ".hidden", "A.txt", "b.txt", "dangling"}));
  EXPECT_EQ((*got)[1].path, f.at("z"));
  // A missing folder is an error, not an empty list.
  EXPECT_FALSE(listDir(f.at("missing")));
}

TEST(Entries, CreateRenameDeleteRules) {
  test::TempFolder f("fsops");
  // The parent folders p and q do not exist yet and are created along the way.
  ASSERT_TRUE(createFile(f.at("p/q/x.go")));
  EXPECT_EQ(fs::status(f.at("p/q/x.go")).permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(createFile(f.at("p/q/x.go")).error().text, "x.go already exists");
  ASSERT_TRUE(createDir(f.at("d/e")));
  // A second createDir on a folder that already exists still succeeds.
  ASSERT_TRUE(createDir(f.at("d/e")));

  f.put("other.go", "other");
  EXPECT_EQ(renamePath(f.at("p/q/x.go"), f.at("other.go")).error().text, "other.go already exists");
  // The refused rename leaves the target's content untouched.
  EXPECT_EQ(f.read("other.go"), "other");
  ASSERT_TRUE(renamePath(f.at("p/q/x.go"), f.at("d/y.go")));
  // On a case-sensitive file system the other spelling is simply another name.
  ASSERT_TRUE(renamePath(f.at("d/y.go"), f.at("d/Y.go")));
  // A folder moves with its contents, including the renamed Y.go.
  ASSERT_TRUE(renamePath(f.at("d"), f.at("moved")));
  EXPECT_TRUE(fs::exists(f.at("moved/Y.go")));

  // A link goes, its target stays.
  f.put("keep/inside.txt", "x");
  fs::create_directory_symlink(f.path() / "keep", f.path() / "link");
  // Deleting the link leaves keep and its file in place.
  ASSERT_TRUE(deletePath(f.at("link")));
  EXPECT_TRUE(fs::exists(f.at("keep/inside.txt")));
  ASSERT_TRUE(deletePath(f.at("keep")));
  EXPECT_FALSE(fs::exists(f.at("keep")));
  // Deleting a path that was never there succeeds.
  EXPECT_TRUE(deletePath(f.at("never-there")));
  // Each of these is refused: "/" and "//" are roots, "/a" and "ab" are too short, "" is empty,
  // and "/tmp/.." cleans to "/".
  for (auto refused : {"/", "//", "/a", "ab", "", "/tmp/.."})
    EXPECT_EQ(deletePath(refused).error().text, std::string("refusing to delete ") + refused);
}

TEST(Paths, JoinCleans) {
  // joinPath resolves ".." and ".", collapses repeated separators and drops a trailing one.
  EXPECT_EQ(joinPath("/a/b", "c"), "/a/b/c");
  EXPECT_EQ(joinPath("/a/b/", "../c"), "/a/c");
  EXPECT_EQ(joinPath("/a//b", "./c/"), "/a/b/c");
  // A path that cannot be examined gives 0 rather than an error.
  EXPECT_EQ(modTime("/definitely/not/here"), 0);
}

TEST(Paths, ByTheHostsRules) {
  struct Case {
    HostOs host;
    std::string_view folder, name, joined;
  };
  // Windows cases accept either separator and always write backslashes. Under POSIX rules a
  // backslash is an ordinary character of a name.
  for (const Case& c : {
           Case{HostOs::posix, "/a/b", "../c", "/a/c"},
           Case{HostOs::posix, "/a\\b", "c", "/a\\b/c"},  // a backslash is a name's own
           Case{HostOs::windows, "C:\\a\\b", "../c", "C:\\a\\c"},
           Case{HostOs::windows, "C:/a", "b/", "C:\\a\\b"},
           Case{HostOs::windows, "\\\\wsl.localhost\\Ubuntu", "..\\..",
                "\\\\wsl.localhost\\Ubuntu\\"},  // never above the share
       }) {
    EXPECT_EQ(joinPath(c.folder, c.name, c.host), c.joined) << c.folder << " + " << c.name;
  }
  // The roots that deleting refuses as their own parents.
  struct Root {
    HostOs host;
    std::string_view path;
    bool own;
  };
  // A volume or share root is its own parent with or without a trailing backslash; a plain folder
  // or a relative name is not.
  for (const Root& r : {
           Root{HostOs::posix, "/", true},
           Root{HostOs::posix, "/tmp", false},
           Root{HostOs::posix, ".", false},
           Root{HostOs::windows, "C:\\", true},
           Root{HostOs::windows, "C:\\Users", false},
           Root{HostOs::windows, "\\\\wsl.localhost\\Ubuntu", true},
           Root{HostOs::windows, "\\\\wsl.localhost\\Ubuntu\\", true},
           Root{HostOs::windows, "\\\\wsl.localhost\\Ubuntu\\home", false},
           Root{HostOs::windows, "a", false},
       }) {
    EXPECT_EQ(isOwnParent(cleanPath(r.path, r.host), r.host), r.own) << r.path;
  }
}

}  // namespace
}  // namespace tv::fsops
