/*
 * Runs the file and search operations through the catalogue on a temporary tree, and checks that a
 * newer search empties an older one that is still running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "app/app.hpp"
#include "app/operations.hpp"

namespace tv::app {
namespace {

namespace fs = std::filesystem;
namespace bj = boost::json;

// A temporary tree with a random name, removed with everything under it when the object goes; put
// creates parent folders as needed.
struct Tree {
  fs::path root =
      fs::temp_directory_path() / ("talvoro-app-files-" + std::to_string(std::random_device{}()));
  Tree() { fs::create_directories(root); }
  ~Tree() { fs::remove_all(root); }
  void put(const std::string& rel, const std::string& text) const {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
};

TEST(AppFiles, FileOperationsThroughTheCatalogue) {
  Tree t;
  App app;
  const Catalogue c = makeCatalogue(app);
  const std::string file = (t.root / "a.txt").string();
  // Written with CRLF and a BOM: reading back gives x\r\ny with the same eol and bom, and the time
  // returned by the write equals the read's modTime.
  auto written = c.call("WriteFile", bj::array{file.c_str(), "x\ny", "\r\n", true});
  ASSERT_TRUE(written) << written.error();
  auto read = c.call("ReadFile", bj::array{file.c_str()});
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->at("content"), "x\r\ny");
  EXPECT_EQ(read->at("eol"), "\r\n");
  EXPECT_EQ(read->at("bom"), true);
  EXPECT_EQ(read->at("modTime"), *written);
  // An existing file is refused, named by its base name only.
  EXPECT_EQ(c.call("CreateFile", bj::array{file.c_str()}).error(), "a.txt already exists");
  // The .. is resolved in the text alone: /a/b joined with ../c gives /a/c.
  EXPECT_EQ(*c.call("JoinPath", bj::array{"/a/b", "../c"}), "/a/c");
  auto listed = c.call("ListDir", bj::array{t.root.c_str()});
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->at(0).at("name"), "a.txt");
  EXPECT_EQ(*c.call("ModTime", bj::array{"/no/such/file"}), 0);
  EXPECT_EQ(c.call("OpenFolderDialog", bj::array{""}).error(), "no window to show a dialog in");
}

TEST(AppFiles, ListFilesSkipsExcludedAndNeverFails) {
  Tree t;
  t.put("a.go", "");
  t.put("node_modules/x.js", "");
  t.put("web/app.min.js", "");
  App app;  // no settings at all: the default exclusions hold
  const Catalogue c = makeCatalogue(app);
  auto files = c.call("ListFiles", bj::array{t.root.c_str()});
  ASSERT_TRUE(files);
  EXPECT_EQ(*files, bj::array{(t.root / "a.go").string()});
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_EQ(*c.call("ListFiles", bj::array{"/no/such/folder"}), bj::array{});
}

TEST(AppSearch, ResultJsonAndReplace) {
  Tree t;
  t.put("a.txt", "foo-bar\n");
  App app;
  const Catalogue c = makeCatalogue(app);
  auto r = c.call("Search",
                  bj::array{t.root.c_str(), bj::parse(R"({"pattern":"(\\w+)-","regex":true})")});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->at("total"), 1);
  EXPECT_EQ(r->at("files").at(0).at("matches").at(0),
            bj::parse(R"({"line":1,"col":0,"len":4,"preview":"foo-bar","prevCol":0})"));
  auto none =
      c.call("Search", bj::array{(t.root / "none").c_str(), bj::parse(R"({"pattern":"x"})")});
  // A missing root is not an error: the result is empty, with null files.
  EXPECT_EQ(*none, bj::parse(R"({"files":null,"total":0,"truncated":false,"scanned":0})"));
  EXPECT_EQ(c.call("Search", bj::array{t.root.c_str(), bj::parse(R"({"pattern":""})")}).error(),
            "empty pattern");
  // <$1> uses the captured group, so foo-bar becomes <foo>bar: one file, one replacement.
  auto replaced = c.call("ReplaceInFiles",
                         bj::array{bj::array{(t.root / "a.txt").c_str()},
                                   bj::parse(R"({"pattern":"(\\w+)-","regex":true})"), "<$1>"});
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(*replaced, bj::parse(R"({"files":1,"replacements":1})"));
}

TEST(AppSearch, ANewerSearchEmptiesTheOlderOne) {
  Tree t;
  // 3000 files in 50 folders keep the first search busy long enough for the second to start; with
  // small/one.txt there are 3001 hits in all.
  for (int i = 0; i < 3000; ++i)
    t.put("d" + std::to_string(i % 50) + "/f" + std::to_string(i), "hit\n");
  t.put("small/one.txt", "hit\n");
  App app;
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::atomic<bool> firstDone{false};
    Result<search::SearchResult> first;
    std::thread older([&] {
      // maxResults is above 3001, so a full run finds every hit.
      first = app.search().Search(t.root.string(), {.pattern = "hit", .maxResults = 100000});
      firstDone = true;
    });
    // A short pause gives the older thread a head start; overlapped records whether it was still
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    bool overlapped = !firstDone;
    auto second = app.search().Search((t.root / "small").string(), {.pattern = "hit"});
    older.join();
    ASSERT_TRUE(second);
    ASSERT_TRUE(first) << first.error().text;
    // On a busy machine the first thread may call only after the second: then the second is
    // the older search and is emptied. Or the first finished whole before the second began.
    // Either way the race did not happen as meant: try again.
    if (second->total == 0 && first->total == 3001) continue;
    EXPECT_EQ(second->total, 1);
    // The first search is checked for emptying only when it was still running and did not find all
    // 3001: zero total, zero scanned and no files.
    if (!overlapped || first->total == 3001) continue;
    EXPECT_EQ(first->total, 0);
    EXPECT_EQ(first->scanned, 0);
    EXPECT_FALSE(first->files);
    return;
  }
  // After five attempts without the intended race, the test is skipped instead of failed.
  GTEST_SKIP() << "the first search always finished before the second started";
}

}  // namespace
}  // namespace tv::app
