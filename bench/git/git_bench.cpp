// GitStatus through the catalogue (the bound operation and its JSON answer, as the page gets it)
// on a generated repository of 50,000 committed files with 500 of them modified, against
// `git status --porcelain=v2 -z` alone in the same repository. Both run warm and alternate;
// each figure is the median of the timed rounds.
//   git_bench [REPO_DIR]    (default: a folder under the system's temporary folder)
#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "platform/process.hpp"

namespace {

namespace fs = std::filesystem;
namespace bj = boost::json;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 50000;
constexpr int kModified = 500;
constexpr int kRounds = 21;
constexpr double kTargetRatio = 1.1;

std::string relOf(int i) {
  return "src/mod" + std::to_string(i / 1000) + "/pkg" + std::to_string(i / 100 % 10) + "/file" +
         std::to_string(i) + ".txt";
}

bool git(const fs::path& repo, std::vector<std::string> args) {
  tv::platform::ProcessSpec launch{.program = "git", .args = std::move(args), .dir = repo.string()};
  launch.out = tv::platform::Stdio::null;
  auto r = tv::platform::run(launch);
  if (!r || !r->status.success()) {
    std::fprintf(stderr, "git %s failed: %s\n", launch.args.front().c_str(),
                 r ? r->err.c_str() : r.error().text.c_str());
    return false;
  }
  return true;
}

// The repository is made once and kept; the marker says it is complete.
bool generate(const fs::path& repo) {
  if (fs::exists(repo / ".git" / "talvoro-bench-complete")) return true;
  fs::remove_all(repo);
  fs::create_directories(repo);
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = repo / relOf(i);
    if (i % 100 == 0) fs::create_directories(file.parent_path());
    std::ofstream(file) << "line one of file " << i << "\nline two\nline three\n";
  }
  if (!git(repo, {"init", "-q"}) || !git(repo, {"add", "-A"}) ||
      !git(repo, {"-c", "user.name=Bench", "-c", "user.email=bench@example.com", "-c",
                  "commit.gpgsign=false", "commit", "-q", "-m", "generated"}))
    return false;
  // Spread the modifications over the whole tree.
  for (int k = 0; k < kModified; ++k)
    std::ofstream(repo / relOf(k * (kFiles / kModified)), std::ios::app) << "changed\n";
  std::ofstream(repo / ".git" / "talvoro-bench-complete") << "";
  return true;
}

double millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path repo =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "talvoro-bench-git";
  std::printf("repository: %s (%d files, %d modified)\n", repo.c_str(), kFiles, kModified);
  if (!generate(repo)) return 1;

  tv::app::App app;
  const tv::app::Catalogue catalogue = tv::app::makeCatalogue(app);
  const bj::array args{bj::value(repo.string())};
  tv::platform::ProcessSpec plain{
      .program = "git", .args = {"status", "--porcelain=v2", "-z"}, .dir = repo.string()};

  std::vector<double> ours, theirs;
  std::size_t files = 0, records = 0;
  for (int round = -2; round < kRounds; ++round) {  // two rounds only warm the caches
    auto t0 = Clock::now();
    auto status = catalogue.call("GitStatus", args);
    const double a = millis(Clock::now() - t0);
    if (!status || !status->is_object()) {
      std::fprintf(stderr, "GitStatus: %s\n", status ? "null" : status.error().c_str());
      return 1;
    }
    files = status->at("files").as_array().size();

    t0 = Clock::now();
    auto run = tv::platform::run(plain);
    const double b = millis(Clock::now() - t0);
    if (!run || !run->status.success()) {
      std::fprintf(stderr, "git status failed\n");
      return 1;
    }
    records = static_cast<std::size_t>(std::ranges::count(run->out, '\0'));
    if (round >= 0) {
      ours.push_back(a);
      theirs.push_back(b);
    }
  }
  if (files != kModified || records != kModified) {
    std::fprintf(stderr, "expected %d changed files, got %zu and %zu\n", kModified, files, records);
    return 1;
  }
  const double a = median(ours), b = median(theirs);
  std::printf("talvoro GitStatus: median %.1f ms, %zu files\n", a, files);
  std::printf("git status --porcelain=v2 -z: median %.1f ms, %zu records\n", b, records);
  std::printf("ratio %.2f (target %.1f)\n", a / b, kTargetRatio);
  return 0;
}
