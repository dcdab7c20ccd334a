/*
 * Tests the shared file calls against real files in a temporary folder. readFileUpTo is run with
 * one buffer over files of varied sizes around a limit. writeFile and createFile are checked for
 * truncation, permission bits, refusal of existing names and dangling links, and the error codes
 * and text of failures. RegularFile::open is checked for refusing a FIFO and a folder, and readAt
 * and modTimeMs are checked on a small file.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/test_fifo.hpp"
#include "testing/temp_folder.hpp"

namespace tv::platform {
namespace {

namespace fs = std::filesystem;

TEST(Files, ReadUpToReusesOneBufferAcrossFilesOfAnySize) {
  test::TempFolder dir("files");
  // Worked through the POSIX readUpTo: the 150000-byte file starts with 65536 bytes of room, grows
  // to 131072 and then to 200001, so every later case already has room past the limit.
  constexpr std::size_t kLimit = 200000;
  std::string buffer;
  // Larger and smaller than the buffer's room, empty, exactly at the limit and one past it.
  struct Case {
    std::size_t size;
    bool fits;
  } cases[] = {{150000, true}, {10, true},          {0, true}, {70000, true},
               {kLimit, true}, {kLimit + 1, false}, {5, true}};
  int n = 0;
  for (const auto& c : cases) {
    // The pattern shifts with n, so each file differs from the one before; stale bytes left in the
    // reused buffer cannot pass for a match.
    std::string content(c.size, '\0');
    for (std::size_t i = 0; i < c.size; ++i)
      content[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(n)) % 26);
    const auto file = dir.path() / ("f" + std::to_string(n++));
    ASSERT_TRUE(writeFile(file, content));
    auto fits = readFileUpTo(file.string(), buffer, kLimit);
    ASSERT_TRUE(fits) << c.size;
    EXPECT_EQ(*fits, c.fits) << c.size;
    // Content is compared only when the file fit: on false the buffer holds an unspecified part of
    // the file.
    if (c.fits) {
      EXPECT_TRUE(buffer == content) << c.size;
    }
  }
  // A missing file must still fail even after the buffer was used many times.
  EXPECT_FALSE(readFileUpTo((dir.path() / "missing").string(), buffer, kLimit));
}

TEST(Files, WriteReadAndFailures) {
  test::TempFolder dir("files");
  const auto file = dir.path() / "a.txt";
  // The explicit length keeps the embedded NUL, so a write that stopped at it would show in a
  // later read.
  ASSERT_TRUE(writeFile(file, std::string("one\0two", 7), 0600));
  // Only the bits in perms::all are compared, so type bits in the status cannot spoil the check.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(writeFile(file, "short"));  // truncates
  EXPECT_EQ(readFile(file).value_or("?"), "short");

  // The error text has the form "<step> <path>: <system message>", and ENOENT maps to not_found.
  auto missing = readFile(dir.path() / "none");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(Errc::not_found));
  EXPECT_EQ(missing.error().text,
            "open " + (dir.path() / "none").string() + ": No such file or directory");

  // A missing parent folder gives ENOENT too, so it is also reported as not_found.
  auto noFolder = writeFile(dir.path() / "no" / "b.txt", "x");
  ASSERT_FALSE(noFolder);
  EXPECT_TRUE(noFolder.error().is(Errc::not_found));

  // Creating never touches what is there, a file or a dangling link.
  auto taken = createFile(file, "new");
  ASSERT_FALSE(taken);
  EXPECT_TRUE(taken.error().is(Errc::exists)) << taken.error().text;
  EXPECT_EQ(readFile(file).value_or("?"), "short");
  // The link's target does not exist; createFile must fail on the link and must not create the
  // target through it.
  fs::create_symlink(dir.path() / "target", dir.path() / "link");
  EXPECT_FALSE(createFile(dir.path() / "link", "x"));
  EXPECT_FALSE(fs::exists(dir.path() / "target"));
  ASSERT_TRUE(createFile(dir.path() / "fresh.sql", "-- x\n", 0600));
  EXPECT_EQ(readFile(dir.path() / "fresh.sql").value_or("?"), "-- x\n");
}

TEST(Files, RegularFileRefusesPipesAndFoldersWithoutWaiting) {
  test::TempFolder dir("files");
  const TestFifo fifo((dir.path() / "pipe.png").string());
  EXPECT_TRUE(finishesPromptly(fifo, [&] {
    auto opened = RegularFile::open(fifo.path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text, fifo.path + " is not a regular file");
    EXPECT_TRUE(opened.error().is(Errc::invalid_argument));
    std::string buffer;
    // Both whole-file readers go through RegularFile::open, so they refuse the FIFO the same way
    // and must not block either.
    EXPECT_FALSE(readFileUpTo(fifo.path, buffer, 100));
    EXPECT_FALSE(readFile(fifo.path));
  }));
  auto folder = RegularFile::open(dir.path().string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().text, dir.path().string() + " is a directory");
  // A missing path is reported as not_found, not as a refused kind of file.
  EXPECT_TRUE(RegularFile::open((dir.path() / "none").string()).error().is(Errc::not_found));
}

TEST(Files, RegularFileReadsAtOffsets) {
  test::TempFolder dir("files");
  const auto path = dir.path() / "data.bin";
  ASSERT_TRUE(writeFile(path, "0123456789"));
  auto file = RegularFile::open(path.string());
  ASSERT_TRUE(file) << file.error().text;
  EXPECT_EQ(file->size(), 10u);
  const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(path));
  EXPECT_EQ(
      file->modTimeMs(),
      std::chrono::duration_cast<std::chrono::milliseconds>(written.time_since_epoch()).count());
  std::array<char, 4> buf{};
  // Offset 3 with a 4-byte buffer reads "3456".
  EXPECT_EQ(file->readAt(3, buf).value_or(0), 4u);
  EXPECT_EQ(std::string(buf.data(), 4), "3456");
  // From offset 8 only two bytes remain, so the read is short.
  EXPECT_EQ(file->readAt(8, buf).value_or(0), 2u);
  // At offset 10, the file's size, the result is 0; the fallback of 9 keeps a failure from passing
  // as end of file.
  EXPECT_EQ(file->readAt(10, buf).value_or(9), 0u);
}

}  // namespace
}  // namespace tv::platform
