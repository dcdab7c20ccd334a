// Names outside ASCII through every file operation: the program passes paths as UTF-8 text, and
// on Windows each must reach the system as the same name (not read in the ANSI code page).
#include <gtest/gtest.h>

#include "fsops/fsops.hpp"
#include "platform/path_text.hpp"
#include "testing/temp_folder.hpp"

namespace tv::fsops {
namespace {

TEST(UnicodeNames, EveryOperationKeepsTheName) {
  test::TempFolder tmp("fsops");
  const std::string root = platform::utf8Text(tmp.path());
  const std::string folder = joinPath(root, "proyecto \u00f1 \u20ac");
  ASSERT_TRUE(createDir(folder));
  const std::string file = joinPath(folder, "ma\u00f1ana.txt");
  ASSERT_TRUE(createFile(file));
  auto again = createFile(file);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, "ma\u00f1ana.txt already exists");
  ASSERT_TRUE(writeFile(file, "l\u00ednea\r\n", "\r\n", false));
  auto read = readFile(file);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(read->content, "l\u00ednea\r\n");
  EXPECT_GT(modTime(file), 0);

  const std::string renamed = joinPath(folder, "\u00e1rbol.txt");
  ASSERT_TRUE(renamePath(file, renamed));
  auto listed = listDir(folder);
  ASSERT_TRUE(listed) << listed.error().text;
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, "\u00e1rbol.txt");
  EXPECT_EQ((*listed)[0].path, renamed);

  auto top = listDir(root);
  ASSERT_TRUE(top);
  ASSERT_EQ(top->size(), 1u);
  EXPECT_EQ((*top)[0].name, "proyecto \u00f1 \u20ac");
  EXPECT_TRUE((*top)[0].isDir);

  ASSERT_TRUE(deletePath(folder));
  EXPECT_TRUE(listDir(root)->empty());
}

}  // namespace
}  // namespace tv::fsops
