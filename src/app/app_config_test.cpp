/*
 * Runs the configuration operations through the catalogue against a store in a new temporary
 * folder: a broken settings.json fails only the operations that need the user's settings, saved
 * state comes back normalised, and a folder given at startup shows up in the state once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "platform/files.hpp"

namespace tv::app {
namespace {

namespace fs = std::filesystem;
namespace bj = boost::json;

TEST(AppConfig, InvalidSettingsFailWhileTheDefaultsStillAnswer) {
  // A random suffix keeps repeated or parallel runs from sharing a folder.
  const fs::path dir =
      fs::temp_directory_path() / ("talvoro-app-config-" + std::to_string(std::random_device{}()));
  auto store = config::NewStoreIn(dir);
  ASSERT_TRUE(store) << store.error().text;
  App app(std::move(*store));
  const Catalogue c = makeCatalogue(app);

  // The trailing comma makes the JSON invalid; column 22 in the expected error is the closing
  // brace just after it.
  ASSERT_TRUE(platform::writeFile(dir / "settings.json", R"({"lspEnabled": false,})"));
  auto settings = c.call("GetSettings", {});
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error(), "settings.json: invalid JSON at line 1, column 22: syntax error");

  // The defaults come from code, not from the file, so they still answer.
  auto defaults = c.call("GetDefaultSettings", {});
  ASSERT_TRUE(defaults) << defaults.error();
  EXPECT_EQ(defaults->at("editor").at("theme"), "talvoro-dark");

  auto paths = c.call("GetConfigPaths", {});
  ASSERT_TRUE(paths) << paths.error();
  EXPECT_EQ(*paths, bj::parse(R"({"settings":")" + (dir / "settings.json").string() +
                              R"(","snippets":")" + (dir / "snippets.json").string() + R"("})"));

  // The page's state goes in as it sends it and comes back normalised.
  auto saved = c.call("SaveState", bj::array{bj::parse(R"({"folder":"/p","openFiles":null})")});
  ASSERT_TRUE(saved) << saved.error();
  auto state = c.call("GetState", {});
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(*state, bj::parse(R"({"folders":["/p"],"activeFolder":"/p","folder":"/p",)"
                              R"("env":{"kind":"","distro":""},"openFiles":null,"active":"",)"
                              R"("recent":null})"));
  fs::remove_all(dir);
}

// One fallback for every operation: while settings.json cannot be used, the ones that need the
// user's own settings fail with its error and the others work with the defaults.
TEST(AppConfig, InvalidSettingsLeaveTheDefaultExclusionsInForce) {
  const fs::path dir =
      fs::temp_directory_path() / ("talvoro-app-config-" + std::to_string(std::random_device{}()));
  const fs::path tree = dir / "tree";
  // Four of these files are hidden by the default exclusions, so a.go is the only file expected.
  for (const char* rel : {"a.go", "node_modules/m.go", ".git/g.go", "web/app.min.js", "go.lock"}) {
    fs::create_directories((tree / rel).parent_path());
    ASSERT_TRUE(platform::writeFile(tree / rel, "hit\n"));
  }
  auto store = config::NewStoreIn(dir);
  ASSERT_TRUE(store) << store.error().text;
  App app(std::move(*store));
  const Catalogue c = makeCatalogue(app);
  // Once parsed, this would exclude *.go, but the trailing comma makes it invalid (column 26 is
  // the closing brace), so the default exclusions apply and a.go is still found.
  ASSERT_TRUE(platform::writeFile(dir / "settings.json", R"({"searchExclude": "*.go",})"));
  const std::string broken = "settings.json: invalid JSON at line 1, column 26: syntax error";

  const bj::array onlyA{(tree / "a.go").string()};
  auto files = c.call("ListFiles", bj::array{tree.c_str()});
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(*files, onlyA);
  auto found = c.call("Search", bj::array{tree.c_str(), bj::parse(R"({"pattern":"hit"})")});
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->at("total"), 1);
  EXPECT_EQ(found->at("files").at(0).at("path"), onlyA[0]);
  // RunFile needs the user's own settings, so it fails with the settings error instead of falling
  // back to the defaults.
  auto run = c.call("RunFile", bj::array{(tree / "a.go").c_str(), "go", bj::parse("{}")});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), broken);
  EXPECT_EQ(c.call("GetSettings", {}).error(), broken);
  fs::remove_all(dir);
}

TEST(AppConfig, TheCommandLineFolderBecomesTheActiveProjectOnce) {
  const fs::path dir =
      fs::temp_directory_path() / ("talvoro-app-start-" + std::to_string(std::random_device{}()));
  auto store = config::NewStoreIn(dir / "config");
  ASSERT_TRUE(store) << store.error().text;
  App app(std::move(*store));
  const Catalogue c = makeCatalogue(app);
  fs::create_directories(dir / "project" / "sub");

  // A folder that does not exist is refused, with its full name in the message.
  EXPECT_EQ(app.config().openAtStart((dir / "missing").string()).error().text,
            "folder \"" + (dir / "missing").string() + "\" does not exist");
  // A relative, untidy name is opened as the folder it names.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  // project/sub/.. names dir/project, the value expected below.
  auto opened = app.config().openAtStart("project/sub/..");
  // The working directory belongs to the whole process, so it is put back before the assertion; a
  // failure cannot leave it changed.
  fs::current_path(cwd);
  ASSERT_TRUE(opened) << opened.error().text;

  // The folder given at startup is added after the saved folders and made active.
  ASSERT_TRUE(
      c.call("SaveState", bj::array{bj::parse(R"({"folders":["/p"],"activeFolder":"/p"})")}));
  const std::string project = (dir / "project").string();
  auto first = c.call("GetState", {});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->at("folders"), (bj::array{"/p", bj::string_view(project)}));
  EXPECT_EQ(first->at("activeFolder"), bj::string_view(project));
  // The startup folder applies only to the first read; the second returns the saved activeFolder.
  auto second = c.call("GetState", {});
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->at("activeFolder"), "/p");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tv::app
