/*
 * Checks replaceFile on POSIX against real files of two users. Root passes every permission check,
 * so each permission case runs in a forked child that drops to the unprivileged user and sends
 * back its result as text through a pipe. The fixture skips unless the tests run as root, and
 * builds a folder that user owns for each case. Identity cases compare stat before and after a
 * save, where a changed inode means a rename and an unchanged one an in-place write. The
 * temporaries tests plant backdated files beside the target, or kill a saving child at several
 * delays, and then look at what is left in the folder.
 */
#include "platform/replace_file.hpp"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "testing/temp_folder.hpp"

namespace tv::platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process with the rights of an unprivileged user and returns what it
// returned: root passes every permission check, so only another user shows them.
std::string asNobody(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // Groups, then group, then user: once the user ID is no longer root, setgroups and setgid
    // would fail.
    const bool dropped =
        ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    // _exit skips atexit handlers and static destructors, so the child does not run the test
    // framework's teardown a second time.
    const std::string out = dropped ? body() : "cannot drop privileges";
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  // End of file comes only when the child exits, because the parent closed its own copy of the
  // write end first.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  // Waiting reaps the child, so no zombie is left between cases.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

// The result is a string so that the child can pass it back through the pipe.
std::string save(const fs::path& path) {
  auto st = replaceFile(path, "new\n");
  return st ? "saved" : st.error().text;
}

// EXPECT rather than ASSERT: the framework's ASSERT macros only work in functions returning void.
struct stat statOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // Sorted, so comparisons do not depend on the order the directory is listed in.
  std::sort(names.begin(), names.end());
  return names;
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Giving files to another user needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of two users";
    // Every permission bit on the shared root, so the unprivileged child can reach the case
    // folders inside it.
    fs::permissions(root, fs::perms::all);
  }
  // A folder the unprivileged user owns, holding "f" with `owner`, `mode` and "old\n".
  fs::path fileIn(const std::string& name, uid_t owner, mode_t mode) {
    const fs::path dir = root / name;
    fs::create_directory(dir);
    // The folder belongs to the unprivileged user, so it would allow a rename; only the file's own
    // permissions can refuse the save.
    EXPECT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    const fs::path f = dir / "f";
    EXPECT_TRUE(writeFile(f, "old\n"));
    // The same ID serves as both owner and group.
    EXPECT_EQ(::chown(f.c_str(), owner, owner), 0);
    EXPECT_EQ(::chmod(f.c_str(), mode), 0);
    return f;
  }
  test::TempFolder folder{"replace"};
  fs::path root = folder.path();
};

TEST_F(ReplaceFileTest, TheUserMayOnlySaveFilesTheyMayWrite) {
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
  } cases[] = {
      {"a read-only file of the user's", kNobody, 0444},
      {"root's file in the user's folder", 0, 0644},
  };
  for (const auto& c : cases) {
    const fs::path f = fileIn(c.name, c.owner, c.mode);
    const struct stat before = statOf(f);
    // The error has the form "write <path>: <system text>", which the POSIX code builds from
    // strerror.
    EXPECT_EQ(asNobody([&] { return save(f); }), "write " + f.string() + ": Permission denied")
        << c.name;
    const struct stat after = statOf(f);
    EXPECT_EQ(readFile(f).value_or(""), "old\n") << c.name;
    // Same inode and no other name in the folder: nothing was renamed over the file and no
    // temporary is left.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_uid, c.owner) << c.name;
    EXPECT_EQ(namesIn(f.parent_path()), std::vector<std::string>{"f"}) << c.name;
  }
  // Root opens the same kind of read-only file for writing, so its save succeeds.
  EXPECT_TRUE(replaceFile(fileIn("root's own save", kNobody, 0444), "x"));  // root may
}

// In-place cases: the child cannot give a new file root's ownership, and a rename would drop a
// second link or an extended attribute.
TEST_F(ReplaceFileTest, ASaveKeepsTheFilesIdentity) {
  enum class Extra { none, secondLink, attribute };
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    Extra extra;
    bool inPlace;  // the same inode written over, rather than a new one renamed in
  } cases[] = {
      {"the user's own file", kNobody, 0640, Extra::none, false},
      {"a set-group-ID file of the user's", kNobody, 02750, Extra::none, false},
      {"root's file the user may write", 0, 0666, Extra::none, true},
      {"a file with a second link", kNobody, 0640, Extra::secondLink, true},
      {"a file with an extended attribute", kNobody, 0640, Extra::attribute, true},
  };
  for (const auto& c : cases) {
    const fs::path f = fileIn(c.name, c.owner, c.mode);
    const fs::path link = f.parent_path() / "g";
    if (c.extra == Extra::secondLink) {
      ASSERT_EQ(::link(f.c_str(), link.c_str()), 0);
    }
    if (c.extra == Extra::attribute) {
      // The user namespace lets a regular file owner set attributes.
      ASSERT_EQ(::setxattr(f.c_str(), "user.origin", "x", 1, 0), 0) << std::strerror(errno);
    }
    const struct stat before = statOf(f);
    EXPECT_EQ(asNobody([&] { return save(f); }), "saved") << c.name;
    const struct stat after = statOf(f);
    EXPECT_EQ(readFile(f).value_or(""), "new\n") << c.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(after.st_gid, before.st_gid) << c.name;
    // The whole mode is compared, so the 02750 case checks that the set-group-ID bit survives the
    // rename path.
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << c.name;
    if (c.extra == Extra::secondLink) {
      EXPECT_EQ(readFile(link).value_or(""), "new\n") << c.name;
      // Both names still point at one inode holding the new content.
      EXPECT_EQ(after.st_nlink, 2u) << c.name;
    }
    if (c.extra == Extra::attribute) {
      // With a null buffer getxattr returns the value's size, 1 for "x".
      EXPECT_EQ(::getxattr(f.c_str(), "user.origin", nullptr, 0), 1) << c.name;
    }
    // Neither the temporary nor the copy of the old content is left behind.
    std::vector<std::string> want{"f"};
    if (c.extra == Extra::secondLink) want.push_back("g");
    EXPECT_EQ(namesIn(f.parent_path()), want) << c.name;
  }
}

// Root may give files away, so its save keeps the rename and gives the new file the old owner and
// group.
TEST_F(ReplaceFileTest, RootsSaveKeepsAnotherUsersOwnership) {
  const fs::path f = fileIn("theirs", kNobody, 0640);
  const struct stat before = statOf(f);
  ASSERT_TRUE(replaceFile(f, "new\n"));
  const struct stat after = statOf(f);
  EXPECT_NE(after.st_ino, before.st_ino);  // still the atomic rename
  EXPECT_EQ(after.st_uid, kNobody);
  EXPECT_EQ(after.st_gid, kNobody);
  EXPECT_EQ(after.st_mode, before.st_mode);

  const fs::path fresh = f.parent_path() / "fresh";
  EXPECT_EQ(asNobody([&] {
              // newMode applies only here, because "fresh" does not exist yet.
              auto st = replaceFile(fresh, "x", 0640);
              return st ? "saved" : st.error().text;
            }),
            "saved");
  EXPECT_EQ(statOf(fresh).st_uid, kNobody);
  // Masking with 07777 drops the file-type bits from st_mode.
  EXPECT_EQ(statOf(fresh).st_mode & 07777, 0640u);
}

// A save killed part way leaves its temporary behind; the next save of that file removes
// those past any save's lifetime, and nothing else.
TEST(ReplaceFileTemporaries, StaleOnesOfTheSameFileAreRemovedByTheNextSave) {
  const test::TempFolder folder("stale");
  const fs::path dir = folder.path();
  ASSERT_TRUE(writeFile(dir / "f", "old\n"));
  // Five minutes back is past the one-minute staleness limit.
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  struct Entry {
    const char* name;
    bool old, stays;
  } entries[] = {
      {".f.talvoro-tmp-aB3xY9", true, false},  // a killed save's temporary
      {".f.talvoro-tmp-Qw12Er", false, true},  // possibly a save under way
      {".f.talvoro-copy-Zx98Cv", true, true},  // the old content of a failed in-place write
      {".g.talvoro-tmp-Po45Iu", true, true},   // another file's
      {".f.talvoro-tmp-toolong1", true, true},
  };
  for (const auto& e : entries) {
    // Made by this process, so the entries are owned by the effective user, as removal requires.
    ASSERT_TRUE(writeFile(dir / e.name, std::string(1024, 'x')));
    if (e.old) fs::last_write_time(dir / e.name, old);
  }
  ASSERT_TRUE(replaceFile(dir / "f", "new\n"));
  EXPECT_EQ(*readFile(dir / "f"), "new\n");
  for (const auto& e : entries)
    EXPECT_EQ(fs::exists(dir / e.name), e.stays) << e.name;
  std::size_t left = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    left += entry.path().filename().string().starts_with(".f.talvoro-tmp-") ? 1 : 0;
  EXPECT_EQ(left, 2u);  // the fresh one and the misnamed one; the save's own is gone
}

// The new content has no name while it is written, so a save killed at any point leaves the
// file whole (old or new) and nothing beside it.
TEST(ReplaceFileTemporaries, ASaveKilledWhileWritingLeavesNothingBehind) {
  const test::TempFolder folder("killed");
  const fs::path dir = folder.path();
  ASSERT_TRUE(writeFile(dir / "f", "old\n"));
  // 64 << 20 is 67108864 bytes, enough for the write to outlast the delays so that the kill lands
  // during the save.
  const std::string big(64 << 20, 'x');
  for (const int delayMs : {1, 10, 40}) {
    int ready[2];
    // The delay counts from the child's byte, which it sends just before saving, not from the
    // fork.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      (void)!::write(ready[1], "+", 1);
      (void)replaceFile(dir / "f", big);
      ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto size = fs::file_size(dir / "f");
    // 4 is the size of "old\n": the file is either wholly old or wholly new.
    EXPECT_TRUE(size == 4 || size == big.size()) << size;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "f") left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << "after " << delayMs << " ms: " << left.front();
  }
}

}  // namespace
}  // namespace tv::platform
