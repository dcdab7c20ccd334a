// ImportIndex's scan over a generated tree of 50,000 Java and PHP files, against ripgrep running
// the same two declaration patterns over the same files. Both run warm (the tree is read once
// before timing) and each figure is the best of three runs.
//   imports_bench [TREE_DIR]    (default: a folder under the system's temporary folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings.hpp"
#include "imports/decls.hpp"
#include "platform/process.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Files alternate by index parity: even indexes become Java files and odd ones PHP files.
constexpr int kFiles = 50000;
// Compares the best scan time with ripgrep's best time.
constexpr double kTargetRatio = 1.2;

// The type patterns of the index, in ripgrep's syntax (line mode is its default; (?i) stays).
constexpr const char* kJavaType =
    R"(^(?:(?:public|protected|private|abstract|final|sealed|non-sealed|static|strictfp)\s+)*(class|interface|enum|record|@interface)\s+([A-Za-z_$][\w$]*))";
// (?i) makes the PHP keywords case-insensitive, and this pattern allows leading blanks. The Java
// pattern is anchored at column 0, so the indented `static class Inner` lines never match it.
constexpr const char* kPhpType =
    R"((?i)^[ \t]*(?:(?:abstract|final|readonly)\s+)*(class|interface|trait|enum)\s+([A-Za-z_]\w*))";

// Each Java file has one top-level class at column 0, plus an interface at column 0 when i % 5 ==
// 0. For example, file 10 has two such declarations and file 12 has one.
std::string javaFile(int i) {
  std::string s = "package com.example.module" + std::to_string(i % 97) + ".service;\n\n";
  s += "import java.util.List;\nimport java.util.Map;\n\n/**\n * Generated service " +
       std::to_string(i) + ".\n */\n";
  s += "public final class Service" + std::to_string(i) + " {\n";
  // Twelve method bodies give each file bulk that the type patterns must read past without
  // matching.
  for (int m = 0; m < 12; ++m) {
    s += "    private static int helper" + std::to_string(m) +
         "(List<String> items, Map<String, Integer> counts) {\n"
         "        int total = 0;\n        for (String item : items) {\n"
         "            total += counts.getOrDefault(item, 0);\n        }\n"
         "        return total;\n    }\n\n";
  }
  s += "    static class Inner {}\n}\n";
  if (i % 5 == 0) s += "\ninterface Helper" + std::to_string(i) + " {}\n";
  return s;
}

// Each PHP file has one final class. Because PHP indexes are odd, the extra trait appears at i =
// 5, 15, 25 and so on.
std::string phpFile(int i) {
  std::string s = "<?php\n\ndeclare(strict_types=1);\n\nnamespace App\\Module" +
                  std::to_string(i % 97) + "\\Http;\n\nuse App\\Support\\Collection;\n\n";
  s += "final class Controller" + std::to_string(i) + "\n{\n";
  for (int m = 0; m < 12; ++m) {
    s += "    public function action" + std::to_string(m) +
         "(Collection $items): array\n    {\n        $total = 0;\n"
         "        foreach ($items as $item) {\n            $total += $item->count();\n"
         "        }\n        return ['total' => $total];\n    }\n\n";
  }
  s += "}\n";
  if (i % 5 == 0) s += "\ntrait Helps" + std::to_string(i) + " {}\n";
  return s;
}

// The marker is written only after all files exist. An interrupted generation therefore has no
// marker and is rebuilt from scratch.
void generate(const fs::path& root) {
  if (fs::exists(root / ".complete")) return;
  fs::remove_all(root);
  for (int i = 0; i < kFiles; ++i) {
    const bool java = i % 2 == 0;
    // Each group of 200 consecutive indexes shares one pkg folder, and i % 7 picks the subfolder.
    // For example, 1234 becomes php/pkg6/sub2/Controller1234.php.
    const fs::path dir = root / (java ? "java" : "php") / ("pkg" + std::to_string(i / 200)) /
                         ("sub" + std::to_string(i % 7));
    fs::create_directories(dir);
    std::ofstream(dir / (java ? "Service" + std::to_string(i) + ".java"
                              : "Controller" + std::to_string(i) + ".php"))
        << (java ? javaFile(i) : phpFile(i));
  }
  std::ofstream(root / ".complete") << "";
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// `best` starts at 1e9 so the first timed run always replaces it.
struct Timed {
  double best = 1e9;
  std::size_t found = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path root =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "talvoro-bench-imports";
  std::printf("tree: %s (%d files)\n", root.c_str(), kFiles);
  generate(root);

  // The scan uses the application's default search exclusions.
  const std::string exclude = tv::config::Defaults().searchExclude;
  // --no-config ignores user settings, and -c with --no-filename prints one bare count of matching
  // lines per file. The -g globs limit the search to the two extensions. A line that matches both
  // patterns counts once.
  tv::platform::ProcessSpec rg{.program = "rg",
                               .args = {"--no-config", "--no-messages", "--no-filename", "-c",
                                        "-g", "*.java", "-g", "*.php", "-e", kJavaType, "-e",
                                        kPhpType, root.string()}};
  // Stderr is discarded; only stdout's per-file counts are needed.
  rg.err = tv::platform::Stdio::null;

  Timed ours, theirs;
  // Round 0 is excluded from both bests. The found counts come from the last round.
  for (int round = 0; round < 4; ++round) {  // the first round only warms the page cache
    auto t0 = Clock::now();
    auto scan = tv::imports::Scan(tv::Context().withTimeout(std::chrono::seconds(180)),
                                  {root.string()}, exclude, 60000);
    const double s = seconds(Clock::now() - t0);
    if (!scan.status) {
      std::fprintf(stderr, "scan: %s\n", scan.status.error().text.c_str());
      return 1;
    }
    if (round > 0) ours.best = std::min(ours.best, s);
    ours.found = scan.decls.size();

    t0 = Clock::now();
    auto run = tv::platform::run(rg);
    const double r = seconds(Clock::now() - t0);
    if (!run || !run->status.success()) {
      std::fprintf(stderr, "rg failed (is ripgrep installed?)\n");
      return 1;
    }
    if (round > 0) theirs.best = std::min(theirs.best, r);
    std::size_t lines = 0;
    // Adds up one number per output line; strtoul stops at the newline. For example, "3\n1\n"
    // gives 4. A last line without a newline is still read, through the npos branch.
    for (std::size_t at = 0; at < run->out.size();) {
      const auto nl = run->out.find('\n', at);
      lines += std::strtoul(run->out.c_str() + at, nullptr, 10);
      at = nl == std::string::npos ? run->out.size() : nl + 1;
    }
    theirs.found = lines;
  }
  std::printf("talvoro ImportIndex scan: %.3f s, %zu declarations\n", ours.best, ours.found);
  std::printf("ripgrep, same two patterns: %.3f s, %zu matching lines\n", theirs.best,
              theirs.found);
  std::printf("ratio %.2f (target %.1f)\n", ours.best / theirs.best, kTargetRatio);
  return 0;
}
