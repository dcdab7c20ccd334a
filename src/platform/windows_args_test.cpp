/*
 * Checks quoteWindowsArg and windowsCommandLine in two ways: against a table of fixed expected
 * outputs, and by a round trip in which random argument lists are joined into a command line and
 * split back by splitLikeTheRuntime, a local model of the C runtime's parsing, which must return
 * the same list.
 */
#include "platform/windows_args.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tv::platform {
namespace {

TEST(WindowsArgs, Quoting) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"abc", "abc"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {R"(a"b)", R"(a\"b)"},
      {R"(a\b)", R"(a\b)"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(C:\Program Files\)", R"("C:\Program Files\\")"},
      {R"(a\\b c)", R"("a\\b c")"},
      {R"(say "hi" now)", R"("say \"hi\" now")"},
      {"ünï/cödé", "ünï/cödé"},
  };
  for (const auto& [arg, want] : cases)
    EXPECT_EQ(quoteWindowsArg(arg), want) << arg;
  EXPECT_EQ(windowsCommandLine(
                {"wsl.exe", "-d", "Ubuntu", "--exec", "bash", "-lc", R"(echo "hi there")"}),
            R"(wsl.exe -d Ubuntu --exec bash -lc "echo \"hi there\"")");
}

// How the C runtime splits a command line back into arguments.
std::vector<std::string> splitLikeTheRuntime(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++slashes;
        ++i;
      }
      // A run of backslashes before a double quote gives half as many backslashes, and an odd
      // leftover one makes the quote literal: for three backslashes and a quote, one backslash and
      // a quote are kept.
      if (i < line.size() && line[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // Backslashes that do not precede a double quote are kept as written.
        arg.append(slashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    out.push_back(arg);
  }
  return out;
}

TEST(WindowsArgs, RuntimeGetsTheArgumentsBack) {
  // The fixed seed makes every failure repeat. The alphabet holds only the characters that trigger
  // quoting rules, plus two letters. Each round has up to three arguments of up to six characters,
  // and empty ones are included.
  std::mt19937 rng(7);
  const std::string alphabet = "ab \t\\\"";
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> args{"prog.exe"};
    for (int n = rng() % 4; n > 0; --n) {
      std::string a;
      for (int k = rng() % 7; k > 0; --k)
        a += alphabet[rng() % alphabet.size()];
      args.push_back(a);
    }
    const std::string line = windowsCommandLine(args);
    ASSERT_EQ(splitLikeTheRuntime(line), args) << line;
  }
}

}  // namespace
}  // namespace tv::platform
