#include "config/write_json.hpp"

#include <gtest/gtest.h>

#include "config/state.hpp"
#include "platform/files.hpp"
#include "testing/temp_folder.hpp"

namespace tv::config {
namespace {

namespace fs = std::filesystem;

TEST(WriteJSON, WritesTheStoredFormThroughATemporaryFile) {
  test::TempFolder dir("config");
  State state{
      .folders = {"C:\\a<b>", "\\\\wsl.localhost\\Ubuntu\\home\\u"},
      .env = {"wsl", "Ubuntu"},
      .recent = std::vector<std::string>{},
      .layout = {{"sidebar", boost::json::parse(R"({"width":260.5,"open":true,"a&b":"\u2028"})")},
                 {"panel", nullptr}},
  };
  const auto path = dir.path() / "state.json";
  // The old file is longer than nothing, so a correct result also shows the rename replaced the
  // file rather than overwriting its first bytes.
  ASSERT_TRUE(platform::writeFile(path, "old contents that are longer than nothing"));
  ASSERT_TRUE(writeJSON(path, state));
  // After a successful rename the temporary name no longer exists.
  EXPECT_FALSE(fs::exists(dir.path() / "state.json.tmp"));
  EXPECT_EQ(platform::readFile(path).value_or(""), R"({
  "folders": [
    "C:\\a\u003cb\u003e",
    "\\\\wsl.localhost\\Ubuntu\\home\\u"
  ],
  "env": {
    "kind": "wsl",
    "distro": "Ubuntu"
  },
  "openFiles": null,
  "active": "",
  "recent": [],
  "layout": {
    "panel": null,
    "sidebar": {
      "a\u0026b": "\u2028",
      "open": true,
      "width": 260.5
    }
  }
}
)");
}

TEST(WriteJSON, AFailedRenameLeavesTheTemporaryFile) {
  test::TempFolder dir("config");
  const auto path = dir.path() / "state.json";
  // The subfolder makes the target a non-empty directory, so the rename fails even though the
  // temporary file beside it can still be written.
  fs::create_directories(path / "occupied");  // a folder in the way cannot be replaced
  auto st = writeJSON(path, State{});
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().text.starts_with("rename " + (dir.path() / "state.json.tmp").string() +
                                          " " + path.string() + ": "))
      << st.error().text;
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "state.json.tmp"));

  // Without the parent folder, writing the temporary file already fails, so the error comes from
  // platform::writeFile with not_found and no rename is tried.
  auto noFolder = writeJSON(dir.path() / "missing" / "x.json", State{});
  ASSERT_FALSE(noFolder);
  EXPECT_TRUE(noFolder.error().is(Errc::not_found));
}

}  // namespace
}  // namespace tv::config
