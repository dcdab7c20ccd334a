/*
 * Tests the catalogue. The members of Target cover the return shapes add handles: Result, Status,
 * optional, a struct with jsonFields, and void. One table of cases checks how arguments decode,
 * how results encode and the exact error texts. The catalogue makeCatalogue builds for an App is
 * then checked for its core operations and for refusing NUL paths. Its last check requires each of
 * its operations to be either exercised with a NUL path or listed as taking no path.
 */
#include "app/catalogue.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "app/operations.hpp"

namespace tv::app {
namespace {

namespace bj = boost::json;

struct Env {
  std::string kind, distro;
  // Field names map JSON keys to members; the Echo case shows a key spelt "KIND" decoding to kind
  // and an unknown key being ignored.
  static constexpr auto jsonFields() {
    return std::tuple{json::field("kind", &Env::kind), json::field("distro", &Env::distro)};
  }
};

struct Target {
  // The Result wraps the sum, so its encoding is just the number.
  Result<std::int64_t> Add(std::int64_t a, std::int64_t b) { return a + b; }
  // Its error text passes through unchanged as the call's error.
  Status Refuse(std::string why) { return fail("refused: " + why); }
  // An empty optional encodes as JSON null.
  std::optional<std::vector<std::string>> Nothing() { return std::nullopt; }
  Env Echo(Env e, bool upper) {
    if (upper) e.kind = "WSL";
    return e;
  }
  // A void member answers null; touched shows it ran exactly once.
  void Touch() { ++touched; }
  int touched = 0;
};

TEST(Catalogue, DecodesTypedArgumentsAndEncodesResults) {
  Target t;
  Catalogue c;
  c.add("Add", t, &Target::Add);
  c.add("Refuse", t, &Target::Refuse);
  c.add("Nothing", t, &Target::Nothing);
  c.add("Echo", t, &Target::Echo);
  c.add("Touch", t, &Target::Touch);

  struct Case {
    const char* op;
    const char* args;
    const char* result;  // serialised result, or the error text when prefixed with "!"
  } cases[] = {
      {"Add", "[2, 40]", "42"},
      {"Add", "[2.0, 3]", "5"},
      {"Refuse", R"(["no"])", "!refused: no"},
      {"Nothing", "[]", "null"},
      {"Echo", R"([{"KIND":"wsl","distro":"Ubuntu","extra":1}, true])",
       R"({"kind":"WSL","distro":"Ubuntu"})"},
      {"Touch", "[]", "null"},
      {"Add", "[1]", "!Add: expected 2 argument(s), got 1"},
      {"Add", R"([1, "2"])", "!Add: argument 2: cannot decode JSON string as integer"},
      {"Echo", R"(["x", true])", "!Echo: argument 1: cannot decode JSON string as object"},
      {"Missing", "[]", "!unknown operation \"Missing\""},
  };
  for (const auto& k : cases) {
    auto r = c.call(k.op, bj::parse(k.args).as_array());
    if (k.result[0] == '!') {
      ASSERT_FALSE(r) << k.op << k.args;
      // The leading "!" is skipped before the error text is compared.
      EXPECT_EQ(r.error(), k.result + 1);
    } else {
      ASSERT_TRUE(r) << k.op << " " << r.error();
      EXPECT_EQ(bj::serialize(*r), k.result);
    }
  }
  EXPECT_EQ(t.touched, 1);
}

TEST(Catalogue, HoldsTheApplicationCoreOperations) {
  App app;
  auto c = makeCatalogue(app);
  for (const char* op : {"Version", "SetDirty", "Quit"})
    EXPECT_TRUE(c.has(op)) << op;
  // An empty argument array matches Version's zero parameters.
  auto v = c.call("Version", {});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->as_string(), app.Version());
}

// The system sees a path only up to its first NUL, so "<dir>/keep\0zzz" would act on
// "<dir>/keep" and "<dir>\0xyz" on the folder itself. Every path argument of every operation
// is refused first; the folder shows that nothing acted.
TEST(Catalogue, PathsHoldingNulAreRefusedBeforeTheOperationRuns) {
  namespace fs = std::filesystem;
  // A random suffix keeps separate runs from sharing one folder.
  const fs::path dir =
      fs::temp_directory_path() / ("talvoro-nul-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  // The only entry the folder should hold afterwards, with these exact contents.
  std::ofstream(dir / "keep") << "kept\n";
  App app;
  const Catalogue c = makeCatalogue(app);

  // "@" stands for the folder; each row holds one path with a NUL, the other arguments valid.
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"WSLPath", R"(["Ubuntu", "/home\u0000x"])"},
      {"EffectiveEnv", R"(["@/keep\u0000zzz", {}])"},
      {"ListDir", R"(["@\u0000xyz"])"},
      {"ReadFile", R"(["@/keep\u0000zzz"])"},
      {"WriteFile", R"(["@/keep\u0000zzz", "new", "\n", false])"},
      {"ModTime", R"(["@/keep\u0000zzz"])"},
      {"CreateFile", R"(["@/x\u0000zzz"])"},
      {"CreateDir", R"(["@/d\u0000zzz"])"},
      {"Rename", R"(["@/keep\u0000zzz", "@/moved"])"},
      {"Rename", R"(["@/keep", "@/moved\u0000zzz"])"},
      {"Delete", R"(["@\u0000xyz"])"},
      {"Delete", R"(["@/keep\u0000zzz"])"},
      {"JoinPath", R"(["@\u0000x", "a"])"},
      {"JoinPath", R"(["@", "a\u0000x"])"},
      {"ListFiles", R"(["@\u0000xyz"])"},
      {"RevealInExplorer", R"(["@/keep\u0000zzz"])"},
      {"OpenFolderDialog", R"(["@\u0000xyz"])"},
      {"OpenFileDialog", R"(["@\u0000xyz"])"},
      {"SaveAsDialog", R"(["@\u0000xyz", "a.txt"])"},
      {"SaveAsDialog", R"(["@", "a\u0000.txt"])"},
      {"Search", R"(["@\u0000xyz", {"pattern":"kept"}])"},
      {"ReplaceInFiles", R"([["@/a", "@/keep\u0000zzz"], {"pattern":"kept"}, "gone"])"},
      {"RunFile", R"(["@/keep\u0000zzz", "shell", {}])"},
      {"RunCommand", R"(["@\u0000xyz", "rm -f keep", {}])"},
      {"Format", R"(["@/keep\u0000zzz", "shell", "x", {}])"},
      {"OpenTerminal", R"(["@\u0000xyz", {}])"},
      {"TermStart", R"(["t1", "@\u0000xyz", {}, 80, 24])"},
      {"TermStartAgent", R"(["t2", "Codex", "@\u0000xyz", {}, 80, 24])"},
      {"LspStart", R"(["go", "@\u0000xyz", {}, "c1"])"},
      {"LspInstallCommand", R"(["go", "@\u0000xyz", {}])"},
      {"LspInstall", R"(["go", "@\u0000xyz", {}])"},
      {"ImportIndex", R"([["@\u0000xyz"]])"},
      {"ImportFileDecls", R"(["@/keep\u0000zzz"])"},
      {"GitStatus", R"(["@\u0000xyz"])"},
      {"GitShow", R"(["@\u0000xyz", "HEAD", "keep"])"},
      {"GitShow", R"(["@", "HEAD", "keep\u0000zzz"])"},
      {"GitStage", R"(["@\u0000xyz", ["keep"]])"},
      {"GitStage", R"(["@", ["keep\u0000zzz"]])"},
      {"GitUnstage", R"(["@", ["keep\u0000zzz"]])"},
      {"GitDiscard", R"(["@", ["keep\u0000zzz"]])"},
      {"GitCommit", R"(["@\u0000xyz", "m", false])"},
      {"GitBranches", R"(["@\u0000xyz"])"},
      {"GitCheckout", R"(["@\u0000xyz", "main", false])"},
      {"GitCreateBranch", R"(["@\u0000xyz", "b"])"},
      {"GitLog", R"(["@", "keep\u0000zzz", 5])"},
      {"GitCommitFiles", R"(["@\u0000xyz", "HEAD"])"},
      {"GitInit", R"(["@\u0000xyz"])"},
      {"GitRemote", R"(["@\u0000xyz", "fetch", false])"},
      {"DBFileConnection", R"(["@/keep\u0000zzz"])"},
      {"DBSetFileConnection", R"(["@/keep\u0000zzz", "id"])"},
  };
  std::set<std::string> covered;
  for (const auto& [op, text] : rows) {
    std::string args = text;
    for (auto at = args.find('@'); at != std::string::npos; at = args.find('@', at))
      args.replace(at, 1, dir.string());
    auto r = c.call(op, bj::parse(args).as_array());
    ASSERT_FALSE(r) << op << " " << args;
    EXPECT_NE(r.error().find(" holds a NUL character"), std::string::npos) << r.error();
    // The refusal names the operation and the argument, so it comes from the path check, not from
    // the operation.
    EXPECT_TRUE(r.error().starts_with(std::string(op) + ": argument ")) << r.error();
    covered.insert(op);
  }
  // Built without JSON, the std::string of length 4 keeps its NUL, and the message shows it
  // escaped as \x00.
  EXPECT_EQ(c.call("Delete", bj::array{dir.string() + std::string("\0xyz", 4)}).error(),
            "Delete: argument 1: path \"" + dir.string() + "\\x00xyz\" holds a NUL character");

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir))
    left.push_back(e.path().filename().string());
  // Only keep remains, with its contents intact: no operation acted on the truncated path.
  EXPECT_EQ(left, std::vector<std::string>{"keep"});
  std::ifstream kept(dir / "keep");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
  fs::remove_all(dir);

  // A new operation is either in the table above or known to take no path.
  std::set<std::string> pathFree;
  // Operations that take no file or folder argument.
  std::istringstream names(
      "Version SetDirty Quit GetSettings GetDefaultSettings GetConfigPaths GetSnippets GetState "
      "SaveState HostInfo ListDistros WSLHome CancelSearch StopRun DetectTools TermWrite "
      "TermResize TermAck TermClose TermCloseAll LspSend LspStop LspStopAll SystemInfo "
      "DBConnections "
      "DBSaveConnection DBSetConnectionView DBDeleteConnection DBConsole DBTest DBConnect "
      "DBDisconnect DBConnected DBSchemas DBTables DBColumns DBQuery DBCancel DBApplyChanges");
  for (std::string name; names >> name;)
    pathFree.insert(name);
  // Each operation must be in exactly one of the two sets: a new operation with a path but no row
  // fails here, as does one listed in both.
  for (const std::string& op : c.names())
    EXPECT_TRUE(covered.contains(op) != pathFree.contains(op)) << op;
}

}  // namespace
}  // namespace tv::app
