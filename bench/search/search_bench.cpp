// Our search engine against ripgrep and git grep on the same large tree, with the same
// exclusions (the folders the walk skips by default) and no result cap; and the quick-open
// file list against `rg --files`. Prints each median and the ratio ours/ripgrep.
//
//   search_bench TREE
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "search/run.hpp"
#include "search/walk.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr std::array<const char*, 14> kSkipped = {
    ".git",   ".hg",   ".svn", ".idea", ".vscode", "node_modules", "vendor",
    "target", "build", "dist", "bin",   "obj",     ".gradle",      "__pycache__"};

// Median wall time in milliseconds of `f`, which also reports a count to check. A tool that
// needs more than 20 s for one run is timed once: its place in the comparison is clear.
double median(const std::function<long()>& f, long& count) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    count = f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (ms.front() > 20000) break;
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

long runTool(const std::string& program, std::vector<std::string> args, const std::string& dir,
             const std::function<long(const std::string&)>& countOutput) {
  tv::platform::ProcessSpec launch{.program = program, .args = std::move(args), .dir = dir};
  auto done = tv::platform::run(launch);
  if (!done) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), done.error().text.c_str());
    return -1;
  }
  return countOutput(done->out);
}

// Sums the numbers after the last ":" of each line ("path:3").
long sumCounts(const std::string& out) {
  long total = 0;
  std::size_t start = 0;
  while (start < out.size()) {
    auto end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    // "path:3", or a bare "3" when the tool leaves the names out.
    auto colon = out.rfind(':', end);
    std::size_t from = colon != std::string::npos && colon >= start ? colon + 1 : start;
    if (end > from) total += std::stol(out.substr(from, end - from));
    start = end + 1;
  }
  return total;
}

long countLines(const std::string& out) {
  return std::count(out.begin(), out.end(), '\n');
}

struct Case {
  const char* name;
  tv::search::Query query;
  std::vector<std::string> rgArgs;
  std::vector<std::string> gitArgs;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: search_bench TREE\n");
    return 2;
  }
  const std::string tree = argv[1];
  std::vector<std::string> rgExclude = {"--no-ignore", "--hidden", "--no-messages",
                                        "--max-filesize", "4M"};
  std::vector<std::string> gitExclude = {"--"};
  for (const char* name : kSkipped) {
    rgExclude.push_back("-g");
    rgExclude.push_back(std::string("!") + name + "/");
    gitExclude.push_back(std::string(":(exclude,glob)**/") + name + "/**");
  }

  std::vector<Case> cases = {
      {"literal",
       {.pattern = "spin_lock_irqsave", .caseSensitive = true},
       {"-F", "spin_lock_irqsave"},
       {"-F", "spin_lock_irqsave"}},
      {"case-insensitive whole word",
       {.pattern = "mutex", .wholeWord = true},
       {"-i", "-w", "mutex"},
       {"-i", "-w", "mutex"}},
      {"regex without literal prefix",
       {.pattern = "[a-z]+_unlock\\(", .regex = true, .caseSensitive = true},
       {"[a-z]+_unlock\\("},
       {"-E", "[a-z]+_unlock\\("}},
  };
  double worst = 0;
  for (auto& c : cases) {
    c.query.maxResults = INT_MAX;
    long ours = 0, rg = 0, git = 0;
    double tOurs = median(
        [&] {
          auto r = tv::search::run({}, tree, c.query);
          return r ? static_cast<long>(r->total) : -1L;
        },
        ours);
    std::vector<std::string> rgArgs = {"--count-matches", "--no-filename"};
    rgArgs.insert(rgArgs.end(), rgExclude.begin(), rgExclude.end());
    rgArgs.insert(rgArgs.end(), c.rgArgs.begin(), c.rgArgs.end());
    rgArgs.push_back(".");
    double tRg = median([&] { return runTool("rg", rgArgs, tree, sumCounts); }, rg);
    std::vector<std::string> gitArgs = {"grep", "--no-index", "-I", "-c"};
    gitArgs.insert(gitArgs.end(), c.gitArgs.begin(), c.gitArgs.end());
    gitArgs.insert(gitArgs.end(), gitExclude.begin(), gitExclude.end());
    double tGit = median([&] { return runTool("git", gitArgs, tree, sumCounts); }, git);
    double ratio = tOurs / tRg;
    worst = std::max(worst, ratio);
    std::printf(
        "%-30s ours %8.1f ms (%ld matches)  rg %8.1f ms (%ld matches)  "
        "git grep %8.1f ms (%ld lines)  ours/rg %.2f  ours/git %.2f\n",
        c.name, tOurs, ours, tRg, rg, tGit, git, ratio, tOurs / tGit);
  }

  long oursFiles = 0, rgFiles = 0;
  double tList = median(
      [&] {
        // The whole tree, so both sides list the same files.
        auto f = tv::search::files({}, tree, "", "");
        return f ? static_cast<long>(f->size()) : -1L;
      },
      oursFiles);
  std::vector<std::string> rgList = {"--files"};
  rgList.insert(rgList.end(), rgExclude.begin(), rgExclude.end());
  rgList.push_back(".");
  double tRgList = median([&] { return runTool("rg", rgList, tree, countLines); }, rgFiles);
  std::printf(
      "%-30s ours %8.1f ms (%ld files)  rg --files %8.1f ms (%ld files)  "
      "ours/rg %.2f\n",
      "file list", tList, oursFiles, tRgList, rgFiles, tList / tRgList);
  std::printf("ratio %.2f (target 1.0)\n", worst);
  return 0;
}
