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
  const fs::path dir =
      fs::temp_directory_path() / ("talvoro-app-config-" + std::to_string(std::random_device{}()));
  auto store = config::NewStoreIn(dir);
  ASSERT_TRUE(store) << store.error().text;
  App app(std::move(*store));
  const Catalogue c = makeCatalogue(app);

  ASSERT_TRUE(platform::writeFile(dir / "settings.json", R"({"lspEnabled": false,})"));
  auto settings = c.call("GetSettings", {});
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error(), "settings.json: invalid JSON at line 1, column 22: syntax error");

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

}  // namespace
}  // namespace tv::app
