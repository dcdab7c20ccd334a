/*
 * Tests running files and commands, formatting, tool detection, terminals, system information and
 * the declaration index, all through the catalogue. The AppRun fixture writes settings for two
 * languages: tvsh, whose commands succeed, and tvbad, whose formatter fails and whose version tool
 * is missing. It also sets a terminal command that writes its working folder to a file, and a
 * searchExclude of "skipped". Run output is read back with untilExit from the recorded run:event
 * records.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/app_fixture_test.hpp"

namespace tv::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace bj = boost::json;

// A data field may be a string or other JSON; strings come back unquoted so they can be compared
// with plain text.
std::string str(const bj::value& v) {
  return v.is_string() ? std::string(v.as_string()) : bj::serialize(v);
}

class AppRun : public testing::AppFixture {
 protected:
  void SetUp() override {
    makeFolder("app-run");
    std::filesystem::create_directories(dir / "work");
    startApp(R"({
      "searchExclude": "skipped",
      "terminal": {"windows": "pwd > {dir}/term.txt", "wsl": ""},
      "languages": {
        "tvsh": {"run": {"windows": "sh {file}", "wsl": "echo wsl:{distro}; sh {file}"},
                 "format": {"windows": "tr a-z A-Z"},
                 "version": {"windows": "echo 'tvsh 1.0' >&2; echo more >&2", "wsl": "echo 2"}},
        "tvbad": {"format": {"windows": "echo '  cannot parse line 3  ' >&2; exit 1"},
                  "version": {"windows": "tv-no-such-tool --version"}}
      }})");
  }
  // Builds the argument array from a braced list, so a test can mix plain strings with JSON
  // values.
  bj::array args(std::initializer_list<bj::value> values) {
    return bj::array(values.begin(), values.end());
  }
  bj::value windows() { return bj::parse(R"({"kind":"windows","distro":""})"); }
};

TEST_F(AppRun, RunFileStreamsItsOutput) {
  // The apostrophe tests shell quoting: the info line shows the path in single quotes, with the
  // apostrophe written as '\'', so it's becomes 'it'\''s'.
  const std::string file = (dir / "work" / "it's here.sh").string();
  std::ofstream(file) << "echo \"in $(pwd)\"; exit 4\n";
  auto r = catalogue.call("RunFile", args({bj::value(file), "tvsh", windows()}));
  ASSERT_TRUE(r) << r.error();
  const auto events = page.untilExit();
  // Three records: the info line with the command, the script's single stdout line showing it ran
  // in the file's folder, and the exit record with code 4.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].at("stream"), "info");
  EXPECT_EQ(str(events[0].at("data")), "[Linux] sh '" + file.substr(0, file.rfind('\'')) + "'\\''" +
                                           file.substr(file.rfind('\'') + 1) + "'\n");
  EXPECT_EQ(str(events[1].at("data")), "in " + (dir / "work").string() + "\n");
  EXPECT_EQ(events[2].at("exitCode"), 4);
}

TEST_F(AppRun, AShareSelectsItsDistribution) {
  const std::string file = (dir / "work" / "a.sh").string();
  std::ofstream(file) << "echo ran\n";
  // The stand-in wsl.exe runs the Linux path of the share on this host.
  auto r =
      catalogue.call("RunFile", args({bj::value("\\\\wsl$\\Debian" + file), "tvsh", windows()}));
  ASSERT_TRUE(r) << r.error();
  const auto events = page.untilExit();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(str(events[0].at("data")), "[WSL: Debian] echo wsl:'Debian'; sh '" + file + "'\n");
  std::string out;
  for (const auto& e : events)
    if (e.at("stream") == "stdout") out += e.at("data").as_string();
  EXPECT_EQ(out, "wsl:Debian\nran\n");
}

TEST_F(AppRun, MissingTemplatesNameTheSettingToFix) {
  // json has no run setting, so the error names the environment label and the exact settings path
  // for that kind.
  auto run = catalogue.call("RunFile", args({"/w/x.json", "json", windows()}));
  ASSERT_FALSE(run);
  EXPECT_EQ(
      run.error(),
      R"(no run command configured for "json" in Linux (settings.json → languages.json.run.windows))");
  auto wsl = catalogue.call("RunFile", args({"/w/x.unknown", "tvnone",
                                             bj::parse(R"({"kind":"wsl","distro":"Ubuntu"})")}));
  ASSERT_FALSE(wsl);
  EXPECT_EQ(
      wsl.error(),
      R"(no run command configured for "tvnone" in WSL: Ubuntu (settings.json → languages.tvnone.run.wsl))");
  auto format = catalogue.call(
      "Format", args({"/w/x.sh", "tvsh", "x", bj::parse(R"({"kind":"wsl","distro":"Ubuntu"})")}));
  ASSERT_FALSE(format);
  // Formatter and terminal errors name only the language and the environment, not a settings path.
  EXPECT_EQ(format.error(), R"(no formatter configured for "tvsh" in WSL: Ubuntu)");
  auto term = catalogue.call("OpenTerminal",
                             args({"/w", bj::parse(R"({"kind":"wsl","distro":"Ubuntu"})")}));
  ASSERT_FALSE(term);
  EXPECT_EQ(term.error(), "no terminal configured for WSL: Ubuntu");
}

// The tvsh formatter uppercases its input; tvbad's exits with 1, and its stderr becomes the error
// without the surrounding spaces.
TEST_F(AppRun, FormatAndTools) {
  auto formatted = catalogue.call("Format", args({bj::value((dir / "work" / "a.sh").string()),
                                                  "tvsh", "echo hi\n", windows()}));
  ASSERT_TRUE(formatted) << formatted.error();
  EXPECT_EQ(*formatted, "ECHO HI\n");
  auto bad = catalogue.call(
      "Format", args({bj::value((dir / "work" / "a.sh").string()), "tvbad", "x", windows()}));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "cannot parse line 3");

  // Each language's version command supplies its entry: tvsh's reported version is the first of
  // its two stderr lines. A missing tool reads "not found", and a language with no command for the
  // kind is left out.
  auto tools = catalogue.call("DetectTools", args({windows()}));
  ASSERT_TRUE(tools) << tools.error();
  EXPECT_EQ(tools->at("tvsh"), "tvsh 1.0");
  EXPECT_EQ(tools->at("tvbad"), "not found");
  auto wslTools =
      catalogue.call("DetectTools", args({bj::parse(R"({"kind":"wsl","distro":"Ubuntu"})")}));
  ASSERT_TRUE(wslTools) << wslTools.error();
  EXPECT_EQ(wslTools->at("tvsh"), "2");
  EXPECT_FALSE(wslTools->as_object().contains("tvbad"));
}

TEST_F(AppRun, CommandStopAndTerminal) {
  auto r = catalogue.call("RunCommand", args({bj::value((dir / "work").string()),
                                              "echo {dir}; exec sleep 30", windows()}));
  ASSERT_TRUE(r) << r.error();
  // StopRun answers true, and the run it ended reports exit code -1 in its exit record.
  EXPECT_EQ(catalogue.call("StopRun", {}).value(), true);
  const auto events = page.untilExit();
  EXPECT_EQ(events.back().at("exitCode"), -1);

  ASSERT_TRUE(
      catalogue.call("OpenTerminal", args({bj::value((dir / "work").string()), windows()})));
  // term.txt may appear only after the call has returned, so the test polls up to 200 times, 10 ms
  // apart, for the folder the terminal ran in.
  std::string where;
  for (int i = 0; i < 200 && where.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(dir / "work" / "term.txt");
    std::getline(in, where);
  }
  EXPECT_EQ(where, (dir / "work").string());
}

TEST_F(AppRun, SystemInfoAndImports) {
  // The version set through info() is reported back in the webView2 field.
  app->info().setWebViewVersion("2.44.1");
  auto info = catalogue.call("SystemInfo", {});
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->at("webView2"), "2.44.1");
  EXPECT_GT(info->at("cores").as_int64(), 0);

  fs::create_directories(dir / "proj" / "src");
  fs::create_directories(dir / "proj" / "skipped");
  std::ofstream(dir / "proj" / "src" / "A.java") << "package p;\npublic class A {}\n";
  std::ofstream(dir / "proj" / "skipped" / "B.java") << "class B {}\n";
  // The index walks the given roots but skips folders matching searchExclude, so only A.java
  // appears, under its package-qualified name.
  auto index = catalogue.call("ImportIndex", args({bj::array{bj::value((dir / "proj").string())}}));
  ASSERT_TRUE(index) << index.error();
  EXPECT_EQ(*index, bj::parse(R"([{"lang":"java","fqn":"p.A","name":"A","kind":"class","path":")" +
                              (dir / "proj" / "src" / "A.java").string() + R"("}])"));
  // Reading the declarations of one named file ignores searchExclude, so B.java in the skipped
  // folder still yields one.
  auto one = catalogue.call("ImportFileDecls",
                            args({bj::value((dir / "proj" / "skipped" / "B.java").string())}));
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(one->as_array().size(), 1u);
}

}  // namespace
}  // namespace tv::app
