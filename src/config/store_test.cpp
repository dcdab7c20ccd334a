/*
 * Exercises Store in a fresh temporary folder per test: creating it from the user's configuration
 * variable, writing the defaults on first load, decoding settings.json over Defaults() and
 * completing known languages, falling back to defaults with an error on invalid or unreadable
 * files, normalising state.json's folder fields, and seeding snippets.json. Expected settings are
 * built by editing Defaults() and compared as serialised JSON text, so a difference in any encoded
 * field shows. Reference files are read from TALVORO_SOURCE_DIR, or from the working directory
 * when that variable is unset.
 */
#include "config/store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/files.hpp"
#include "platform/host.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_folder.hpp"

namespace tv::config {
namespace {

namespace fs = std::filesystem;
namespace bj = boost::json;

// A missing reference file reads as "(missing)", so the comparison fails and shows that value.
std::string source(const std::string& rel) {
  const char* root = std::getenv("TALVORO_SOURCE_DIR");
  return platform::readFile(fs::path(root ? root : ".") / "src/config" / rel).value_or("(missing)");
}

// Comparing serialised JSON checks every encoded field at once and prints both texts on failure.
std::string text(const Settings& s) {
  return bj::serialize(json::encode(s));
}

// Members initialise in declaration order, so the folder exists before the Store is constructed,
// as its constructor requires.
struct StoreTest : ::testing::Test {
  test::TempFolder folder{"config"};
  Store store{folder.path()};

  void writeSettings(std::string_view content) {
    ASSERT_TRUE(platform::writeFile(store.SettingsPath(), content));
  }
};

TEST(NewStore, CreatesTheFolderUnderTheUsersConfigFolder) {
  test::TempFolder folder("config");
  // The user's configuration folder comes from %AppData% on Windows, $XDG_CONFIG_HOME elsewhere.
  const char* variable =
      platform::kHostOs == platform::HostOs::windows ? "APPDATA" : "XDG_CONFIG_HOME";
  // Held in an optional so the variable can be set again further down with emplace.
  std::optional<test::ScopedEnv> xdg(std::in_place, variable,
                                     (folder.path() / "deep" / "conf").string());
  auto store = NewStore();
  ASSERT_TRUE(store) << store.error().text;
  EXPECT_EQ((*store)->Dir(), folder.path() / "deep" / "conf" / "talvoro");
  EXPECT_TRUE(fs::is_directory((*store)->Dir()));
  const ConfigPaths paths = (*store)->Paths();
  EXPECT_EQ(paths.settings, ((*store)->Dir() / "settings.json").string());
  EXPECT_EQ(paths.snippets, ((*store)->Dir() / "snippets.json").string());

  // A regular file where the configuration folder should be makes create_directories fail for
  // .../file/talvoro, and the error carries NewStoreIn's "mkdir " prefix and that path.
  ASSERT_TRUE(platform::writeFile(folder.path() / "file", ""));
  xdg.emplace(variable, (folder.path() / "file").string());
  auto blocked = NewStore();
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(
      blocked.error().text.starts_with("mkdir " + (folder.path() / "file" / "talvoro").string()))
      << blocked.error().text;
}

// The first load creates settings.json; its text is compared per host because the default
// terminal, shell and shell run commands depend on the host.
TEST_F(StoreTest, FirstStartWritesTheDefaults) {
  auto settings = store.LoadSettings().checked();
  ASSERT_TRUE(settings) << settings.error().text;
  EXPECT_EQ(text(*settings), text(Defaults()));
  EXPECT_EQ(platform::readFile(store.SettingsPath()).value_or(""),
            source(platform::kHostOs == platform::HostOs::windows
                       ? "testdata/default_settings_windows.json"
                       : "testdata/default_settings_linux.json"));
  // The write goes through settings.json.tmp (a later test blocks that path) and leaves no
  // temporary file behind.
  EXPECT_FALSE(fs::exists(store.Dir() / "settings.json.tmp"));
}

// Each case writes the file, loads it, and expects Defaults() with the case's edits applied.
TEST_F(StoreTest, SettingsMergeOverTheDefaults) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(Settings&)> want;  // applied to the defaults
  } cases[] = {
      {"only the font size", R"({"editor":{"fontSize":16}})",
       [](Settings& s) { s.editor.fontSize = 16; }},
      {"member names in any case", R"({"EDITOR":{"FontSize":16},"lspenabled":false})",
       [](Settings& s) {
         s.editor.fontSize = 16;
         s.lspEnabled = false;
       }},
      {"null and unknown members change nothing",
       R"({"editor":null,"defaultEnv":null,"lspEnabled":null,"searchExclude":null,"extra":[1]})",
       [](Settings&) {}},
      {"environment merged member by member", R"({"defaultEnv":{"distro":"Ubuntu"}})",
       [](Settings& s) { s.defaultEnv.distro = "Ubuntu"; }},
      {"terminal key replaced, the other kept", R"({"terminal":{"wsl":"tmux"}})",
       [](Settings& s) { (*s.terminal)["wsl"] = "tmux"; }},
      {"null removes a map", R"({"terminal":null,"languages":null})",
       [](Settings& s) {
         // A null member resets the optional to absent; with no languages, mergeLanguageDefaults
         // returns at once and adds none back.
         s.terminal.reset();
         s.languages.reset();
       }},
      {"a language completed from its defaults",
       R"({"languages":{"go":{"run":{"windows":"go run -race {file}"}}}})",
       [](Settings& s) { (*s.languages->at("go").run)["windows"] = "go run -race {file}"; }},
      {"an empty command disables a default",
       R"({"languages":{"go":{"run":{"wsl":""}},"json":{"format":{"wsl":"jq ."}}}})",
       [](Settings& s) {
         (*s.languages->at("go").run)["wsl"] = "";
         s.languages->at("json").format = {{"wsl", "jq ."}};
       }},
      {"overrides and server settings from the file win",
       R"({"languages":{"go":{"insertSpaces":true,"tabSize":8,"lspSettings":{"gofumpt":true}},)"
       R"("php":{"lspSettings":{}}}})",
       [](Settings& s) {
         // Tab size 8 stands because only a zero tab size is filled from the defaults; the set
         // insertSpaces and lspSettings stand because fillUnset fills only absent optionals.
         auto& go = s.languages->at("go");
         go.insertSpaces = true;
         go.tabSize = 8;
         go.lspSettings = std::map<std::string, bj::value>{{"gofumpt", true}};
         // An empty object is present, not absent, so php keeps an empty server-settings map and
         // the default entries do not return.
         s.languages->at("php").lspSettings.emplace();
       }},
      {"an unknown language is kept as written",
       R"({"languages":{"python":{"run":{"wsl":"python3 {file}"}}}})",
       [](Settings& s) {
         (*s.languages)["python"] = {.run = KindMap{{"wsl", "python3 {file}"}}};
       }},
      {"one agent with only a name", R"({"agents":[{"name":"Mine"}]})",
       [](Settings& s) {
         // A decoded array merges element by element over the default list and drops defaults past
         // its length, so agent 0 keeps its default command and install.
         s.agents->resize(1);
         s.agents->at(0).name = "Mine";
       }},
      {"agents merged by position",
       R"({"agents":[{},{"command":{"wsl":"codex --full-auto"},"install":null},{},{},)"
       R"({"name":"Aider","command":{"wsl":"aider"}}]})",
       [](Settings& s) {
         (*s.agents->at(1).command)["wsl"] = "codex --full-auto";
         // An explicit null empties this agent's install, the {} elements leave agents 0, 2 and 3
         // as defaults, and the fifth element has no default, so it starts from an empty
         // AgentSettings.
         s.agents->at(1).install.clear();
         s.agents->push_back({.name = "Aider", .command = KindMap{{"wsl", "aider"}}});
       }},
      {"an empty agent list", R"({"agents":[]})", [](Settings& s) { s.agents->clear(); }},
      {"no agent list", R"({"agents":null})", [](Settings& s) { s.agents.reset(); }},
  };
  // The same store serves every case: each case overwrites settings.json and LoadSettings reads it
  // again, since nothing is cached.
  for (const auto& c : cases) {
    writeSettings(c.file);
    auto got = store.LoadSettings().checked();
    ASSERT_TRUE(got) << c.name << ": " << got.error().text;
    Settings want = Defaults();
    c.want(want);
    EXPECT_EQ(text(*got), text(want)) << c.name;
  }
}

// Each message starts with "settings.json" followed by the names of the enclosing members; in the
// last case fontSize decodes before tabSize fails, yet nothing of it is kept.
TEST_F(StoreTest, InvalidSettingsFailWithTheFileName) {
  struct Case {
    const char* file;
    const char* error;
  } cases[] = {
      {"{\n  \"lspEnabled\": false,\n}\n",
       "settings.json: invalid JSON at line 3, column 1: syntax error"},
      {R"({"editor":{"fontSize":"big"}})",
       "settings.json: editor: fontSize: cannot decode JSON string as integer"},
      {R"({"editor":{"fontSize":3000000000}})",
       "settings.json: editor: fontSize: number 3000000000 is out of range (-2147483648 to "
       "2147483647)"},
      {R"({"languages":{"go":{"run":["go"]}}})",
       "settings.json: languages: run: cannot decode JSON array as object"},
      {"[]", "settings.json: cannot decode JSON array as object"},
      {R"({"editor":{"fontSize":20,"tabSize":"x"}})",
       "settings.json: editor: tabSize: cannot decode JSON string as integer"},
  };
  for (const auto& c : cases) {
    writeSettings(c.file);
    auto got = store.LoadSettings();
    ASSERT_FALSE(got.status) << c.file;
    EXPECT_EQ(got.status.error().text, c.error);
    // What decoded before the fault is not kept: the settings to work with are the defaults.
    EXPECT_EQ(text(got.settings), text(Defaults())) << c.file;
    // LoadSettings never rewrites an existing file, even an invalid one.
    EXPECT_EQ(platform::readFile(store.SettingsPath()).value_or(""), c.file);  // left alone
  }
}

TEST_F(StoreTest, SettingsThatCannotBeReadOrCreatedFail) {
  // The write of the defaults fails when it opens the temporary path, so settings.json itself is
  // never created.
  fs::create_directory(store.Dir() / "settings.json.tmp");  // blocks the first write
  auto unwritable = store.LoadSettings();
  ASSERT_FALSE(unwritable.status);
  EXPECT_EQ(text(unwritable.settings), text(Defaults()));
  // The system's own words for it differ between systems.
  EXPECT_TRUE(unwritable.status.error().text.starts_with(
      "open " + (store.Dir() / "settings.json.tmp").string() + ": "))
      << unwritable.status.error().text;
  EXPECT_FALSE(fs::exists(store.SettingsPath()));

  // A directory named settings.json is a read error other than not_found, so it is reported
  // instead of the defaults being written.
  fs::create_directory(store.SettingsPath());
  auto unreadable = store.LoadSettings();
  ASSERT_FALSE(unreadable.status);
  EXPECT_EQ(text(unreadable.settings), text(Defaults()));
  EXPECT_EQ(unreadable.status.error().text, store.SettingsPath().string() + " is a directory");
}

// The expected values follow LoadState's fallbacks: a lone "folder" becomes the folder list,
// activeFolder takes folders[0] when empty, and folder copies activeFolder only when empty, so
// "/old" survives.
TEST_F(StoreTest, StateIsNormalisedOnLoad) {
  struct Case {
    const char* file;  // nullptr: no file
    std::vector<std::string> folders;
    const char* activeFolder;
    const char* folder;
  } cases[] = {
      {nullptr, {}, "", ""},
      {R"({"folder":"C:\\p"})", {"C:\\p"}, "C:\\p", "C:\\p"},
      {R"({"folders":["/a","/b"]})", {"/a", "/b"}, "/a", "/a"},
      {R"({"folders":["/a","/b"],"activeFolder":"/b"})", {"/a", "/b"}, "/b", "/b"},
      {R"({"folders":["/a"],"folder":"/old"})", {"/a"}, "/a", "/old"},
      {R"({"folders":["/a"],"env":{"kind":5}})", {"/a"}, "/a", "/a"},  // kept up to the fault
      {R"({"folders":["/a"],)", {}, "", ""},                           // syntax error: empty
  };
  for (const auto& c : cases) {
    // Removing the previous case's file makes the nullptr case a real missing-file read.
    fs::remove(store.statePath());
    if (c.file) {
      ASSERT_TRUE(platform::writeFile(store.statePath(), c.file));
    }
    const State s = store.LoadState();
    const char* label = c.file ? c.file : "(none)";
    EXPECT_EQ(s.folders, c.folders) << label;
    EXPECT_EQ(s.activeFolder, c.activeFolder) << label;
    EXPECT_EQ(s.folder, c.folder) << label;
    // Normalisation fills activeFolder whenever any folder is known, so PrimaryFolder equals it in
    // every case.
    EXPECT_EQ(s.PrimaryFolder(), c.activeFolder) << label;
  }
}

TEST_F(StoreTest, SavedStateReadsBack) {
  State s{.folders = {"/a", "/b"},
          .activeFolder = "/b",
          .folder = "/b",
          .env = {"wsl", "Debian"},
          .openFiles = std::vector<std::string>{"/b/x.go"},
          .active = "/b/x.go",
          .layout = {{"panel", bj::parse(R"({"height":200})")}}};
  ASSERT_TRUE(store.SaveState(s));
  // The round trip includes the layout entry, which is stored as a raw JSON value and must come
  // back unchanged.
  EXPECT_EQ(bj::serialize(json::encode(store.LoadState())), bj::serialize(json::encode(s)));
  // SaveState also writes through a temporary file and leaves none behind.
  EXPECT_FALSE(fs::exists(store.Dir() / "state.json.tmp"));
}

TEST_F(StoreTest, SnippetsStartFromTheDefaultText) {
  const std::string golden = source("default_snippets.json");
  EXPECT_EQ(golden.size(), 417u);  // the text as described line by line, no final line feed
  EXPECT_EQ(defaultSnippets(), golden);

  // The first load creates the file with the default text and returns that text.
  auto first = store.LoadSnippets();
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(*first, golden);
  EXPECT_EQ(platform::readFile(store.SnippetsPath()).value_or(""), golden);

  ASSERT_TRUE(platform::writeFile(store.SnippetsPath(), "{ // mine\n}"));
  EXPECT_EQ(store.LoadSnippets().value_or(""), "{ // mine\n}");  // never validated

  fs::remove_all(store.Dir());
  // With the whole folder gone, the default text cannot be written and LoadSnippets returns that
  // error, which is not_found here.
  auto lost = store.LoadSnippets();
  ASSERT_FALSE(lost);
  EXPECT_TRUE(lost.error().is(Errc::not_found));
}

}  // namespace
}  // namespace tv::config
