/*
 * Checks Expand, splitPath, windowsLine and windowsArg against fixed expected strings, with the
 * host OS passed in most calls so a case does not depend on the build machine. The Expand cases
 * sit in one table: each row names the host, the environment, the template, the file and folder,
 * and the exact line wanted, and its label is printed on a mismatch. Rows cover Windows quoting
 * (double quotes, inner quotes doubled), bash quoting (single quotes, a quote written as '\''),
 * folders derived from the file, WSL share and drive paths turned into Linux paths, and
 * substituted text that itself looks like a placeholder.
 */
#include "runner/expand.hpp"

#include <gtest/gtest.h>

namespace tv::runner {
namespace {

// kWin is the host environment; kUbuntu is a WSL distribution, so Expand quotes its values for
// bash even when the host is Windows.
const Env kWin = WindowsEnv;
const Env kUbuntu{"wsl", "Ubuntu"};

// One table row: `what` labels a failure, and `want` is the whole expanded line.
struct ExpandCase {
  const char* what;
  HostOs host;
  Env env;
  const char* tmpl;
  const char* file;
  const char* folder;
  const char* want;
};

TEST(Expand, Cases) {
  const ExpandCase cases[] = {
      {"windows file", HostOs::windows, kWin, "go run {file}", R"(C:\work\app\hello.go)", "",
       R"(go run "C:\work\app\hello.go")"},
      {"wsl share file", HostOs::windows, kUbuntu, "go run {file}",
       R"(\\wsl.localhost\Ubuntu\home\user\app\hello.go)", "", "go run '/home/user/app/hello.go'"},
      {"no variables", HostOs::windows, kWin, "make all", R"(C:\a\b.go)", "", "make all"},
      {"no file, windows", HostOs::windows, kWin, "x {file} {base} {name}", "", "",
       R"(x "" "." "")"},
      {"no file, wsl", HostOs::posix, kUbuntu, "x {file} {base} {name}", "", "", "x '' '.' ''"},
      {"quote in a wsl name", HostOs::windows, kUbuntu, "{base}", R"(\\wsl$\Ubuntu\src\it's.go)",
       "", R"('it'\''s.go')"},
      {"quote in a windows name", HostOs::windows, kWin, "{file}", R"(C:\src\a"b.go)", "",
       R"("C:\src\a""b.go")"},
      {"dir from the file", HostOs::windows, kWin, "cd {dir} && {name}", R"(C:\work\app\x.tar.go)",
       "", R"(cd "C:\work\app" && "x.tar")"},
      {"wsl dir from the file", HostOs::posix, kUbuntu, "cd {dir}",
       R"(\\wsl.localhost\Ubuntu\home\user\my app\x.go)", "", "cd '/home/user/my app'"},
      {"given folder wins", HostOs::windows, kWin, "{dir}", R"(C:\a\x.go)", R"(D:\b)", R"("D:\b")"},
      {"substituted text is not scanned again", HostOs::posix, kWin, "{file} {dir}",
       "/src/{dir}.go", "", "'/src/{dir}.go' '/src'"},
      {"other braces stay", HostOs::posix, kWin, "echo {other} {file", "/a.go", "",
       "echo {other} {file"},
      {"quoted even inside quotes", HostOs::posix, kWin, "\"{base}\"", "/x/a.go", "", "\"'a.go'\""},
      {"dot file has no name", HostOs::posix, kWin, "{name}|{base}", "/home/u/.bashrc", "",
       "''|'.bashrc'"},
      {"distro", HostOs::windows, kUbuntu, "wsl.exe -d {distro}", "", "", "wsl.exe -d 'Ubuntu'"},
      {"distro empty on windows", HostOs::windows, kWin, "{distro}", "", "", R"("")"},
      // A backslash right before the closing quote would escape it for the program's parser.
      {"drive root folder", HostOs::windows, kWin, "cd {dir}", "", R"(C:\)", R"(cd "C:\\")"},
      {"file in a drive root", HostOs::windows, kWin, "{dir} {file}", R"(C:\a.go)", "",
       R"("C:\\" "C:\a.go")"},
      {"drive path in wsl", HostOs::windows, kUbuntu, "{file}", R"(C:\Users\ana\a.go)", "",
       "'/mnt/c/Users/ana/a.go'"},
      {"posix host file", HostOs::posix, kWin, "sh {file} in {dir}", "/home/u/my app/run.sh", "",
       "sh '/home/u/my app/run.sh' in '/home/u/my app'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Expand(c.tmpl, c.env, c.file, c.folder, c.host), c.want) << c.what;
  }
}

// splitPath on its own: a bare name has "." as its folder, a root file has "/", and the empty path
// has base ".".
TEST(Expand, SplitPath) {
  EXPECT_EQ(splitPath(R"(C:\work\app\hello.go)", HostOs::windows).dir, R"(C:\work\app)");
  // Forward slashes in a Windows path come back as backslashes in the folder.
  EXPECT_EQ(splitPath("C:/work/hello.go", HostOs::windows).dir, R"(C:\work)");
  // On a posix host a WSL share path still keeps its share root, trailing backslash included, as
  // the folder.
  EXPECT_EQ(splitPath(R"(\\wsl.localhost\Ubuntu\a.go)", HostOs::posix).dir,
            R"(\\wsl.localhost\Ubuntu\)");
  EXPECT_EQ(splitPath("hello.go", HostOs::posix).dir, ".");
  EXPECT_EQ(splitPath("/hello.go", HostOs::posix).dir, "/");
  // "." has an empty name, just as .bashrc does in the table: a leading dot does not start an
  // extension that leaves a name.
  EXPECT_EQ(splitPath(".", HostOs::posix).name, "");
  EXPECT_EQ(splitPath("", HostOs::posix).base, ".");
}

// For the host, the folder stays Windows-quoted. For WSL, the folder becomes its Linux path and
// the distro name loses its bash quotes, taking double quotes only when it holds a space.
TEST(WindowsLine, TerminalTemplates) {
  const std::string wslTemplate = "wt.exe wsl.exe -d {distro} --cd {dir}";
  EXPECT_EQ(windowsLine("wt.exe -d {dir}", kWin, R"(C:\work\app)", HostOs::windows),
            R"(wt.exe -d "C:\work\app")");
  EXPECT_EQ(windowsLine(wslTemplate, kUbuntu, R"(\\wsl.localhost\Ubuntu\home\user\app)"),
            "wt.exe wsl.exe -d Ubuntu --cd /home/user/app");
  EXPECT_EQ(windowsLine(wslTemplate, kUbuntu, R"(\\wsl.localhost\Ubuntu\home\user\my app)"),
            R"(wt.exe wsl.exe -d Ubuntu --cd "/home/user/my app")");
  // A distro name with a space is double-quoted, and the share path \\wsl$\My Linux\srv maps to
  // /srv.
  const Env spaced{"wsl", "My Linux"};
  EXPECT_EQ(windowsLine(wslTemplate, spaced, R"(\\wsl$\My Linux\srv)"),
            R"(wt.exe wsl.exe -d "My Linux" --cd /srv)");
}

// The characters in the first two calls pass unquoted. A space, a quote, the empty string or a
// non-ASCII byte forces quotes.
TEST(WindowsLine, Arg) {
  EXPECT_EQ(windowsArg(R"(C:\work\a_b-c.go)"), R"(C:\work\a_b-c.go)");
  EXPECT_EQ(windowsArg("~/x@y%z+w=v,u"), "~/x@y%z+w=v,u");
  EXPECT_EQ(windowsArg("a b"), R"("a b")");
  EXPECT_EQ(windowsArg(R"(say "hi")"), R"("say ""hi""")");
  EXPECT_EQ(windowsArg(""), R"("")");
  EXPECT_EQ(windowsArg("é"), "\"é\"");
  // A trailing backslash is doubled inside the quotes, so it cannot escape the closing quote.
  EXPECT_EQ(windowsArg(R"(C:\my dir\)"), R"("C:\my dir\\")");
}

}  // namespace
}  // namespace tv::runner
