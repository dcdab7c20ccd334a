/*
 * Tests the Windows file calls under a folder whose name is not ASCII, checking that bytes pass
 * through unchanged, that the size limit and failures behave as on POSIX, and that RegularFile
 * refuses a device and a folder, reads at offsets, reports its time and resolves its own name.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "platform/files.hpp"
#include "platform/win_text.hpp"
#include "testing/temp_folder.hpp"

namespace tv::platform {
namespace {

namespace fs = std::filesystem;

// Paths reach the file calls as UTF-8 text and leave them as UTF-16: a folder named outside
// the system's code page works as any other.
TEST(WindowsFiles, WriteReadAndFailuresUnderAUnicodeFolder) {
  test::TempFolder tmp("files");
  // Both ñ and € in the folder name exercise the UTF-8 to UTF-16 path through every call.
  const fs::path dir = tmp.path() / L"proyecto \u00f1 \u20ac";
  fs::create_directory(dir);
  const fs::path file = dir / L"a\u00f1.txt";
  // The NUL and CRLF bytes would show any text-mode translation or early stop on the way in or
  // out.
  ASSERT_TRUE(writeFile(file, std::string("one\0two\r\n", 9)));
  EXPECT_EQ(readFile(file).value_or("?"), std::string("one\0two\r\n", 9)) << "bytes unchanged";
  ASSERT_TRUE(writeFile(file, "short"));  // truncates
  std::string buffer;
  ASSERT_TRUE(readFileUpTo(utf8(file), buffer, 100).value_or(false));
  EXPECT_EQ(buffer, "short");
  // The 5-byte file exceeds a limit of 4, so readUpTo returns false from its size check; the
  // fallback of true keeps an error from passing.
  EXPECT_FALSE(readFileUpTo(utf8(file), buffer, 4).value_or(true));

  auto missing = readFile(dir / "none");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(Errc::not_found)) << missing.error().text;
  auto noFolder = writeFile(dir / "no" / "b.txt", "x");
  ASSERT_FALSE(noFolder);
  EXPECT_TRUE(noFolder.error().is(Errc::not_found)) << noFolder.error().text;
  auto taken = createFile(file, "new");
  ASSERT_FALSE(taken);
  EXPECT_TRUE(taken.error().is(Errc::exists)) << taken.error().text;
  EXPECT_EQ(readFile(file).value_or("?"), "short");
}

TEST(WindowsFiles, RegularFileRefusesDevicesAndFoldersAndReadsAtOffsets) {
  test::TempFolder tmp("files");
  // NUL is a device, so the file-type check refuses it as invalid_argument.
  auto device = RegularFile::open("NUL");
  ASSERT_FALSE(device);
  EXPECT_TRUE(device.error().is(Errc::invalid_argument)) << device.error().text;
  auto folder = RegularFile::open(utf8(tmp.path()));
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().text, utf8(tmp.path()) + " is a directory");

  const fs::path path = tmp.path() / L"d\u00e1ta.bin";
  ASSERT_TRUE(writeFile(path, "0123456789"));
  auto file = RegularFile::open(utf8(path));
  ASSERT_TRUE(file) << file.error().text;
  EXPECT_EQ(file->size(), 10u);
  // The C++ library's clock has whole seconds here; ours keeps the milliseconds.
  const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(path));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(written.time_since_epoch()).count();
  EXPECT_LT(std::abs(file->modTimeMs() - ms), 1000) << file->modTimeMs() << " " << ms;
  std::array<char, 4> buf{};
  EXPECT_EQ(file->readAt(3, buf).value_or(0), 4u);
  EXPECT_EQ(std::string(buf.data(), 4), "3456");
  EXPECT_EQ(file->readAt(10, buf).value_or(9), 0u);
  auto own = file->ownPath();
  ASSERT_TRUE(own) << own.error().text;
  // The resolved name, with its prefix removed, must still contain the non-ASCII file name.
  EXPECT_NE(own->find("d\u00e1ta.bin"), std::string::npos) << *own;
}

}  // namespace
}  // namespace tv::platform
