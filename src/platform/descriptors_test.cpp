/*
 * Runs raiseOpenFileLimit in a second run of this test binary, started through /bin/sh with a soft
 * limit of 64, so that the limit of the parent run stays as it was.
 */
#include "platform/descriptors.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/process.hpp"

namespace tv::platform {
namespace {

// Run by the next test in a child whose soft limit is 64 descriptors.
TEST(Descriptors, RaiseChild) {
  // The variable marks the child run; in an ordinary run this test is skipped.
  if (std::getenv("TALVORO_LOWERED_FILE_LIMIT") == nullptr)
    GTEST_SKIP() << "runs only as the child of Descriptors.SoftLimitRisesToTheHardOne";
  std::vector<std::unique_ptr<std::ifstream>> open;
  auto raised = raiseOpenFileLimit();
  ASSERT_TRUE(raised) << raised.error().text;
  EXPECT_GT(*raised, 64u);
  // Two hundred open files pass only if the limit really rose above 64.
  for (int i = 0; i < 200; ++i) {
    open.push_back(std::make_unique<std::ifstream>("/dev/null"));
    ASSERT_TRUE(open.back()->is_open()) << i;
  }
}

TEST(Descriptors, SoftLimitRisesToTheHardOne) {
  // /proc/self/exe gives the path of this binary, so the check is Linux only.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto done = run(
      {.program = "/bin/sh",
       .args = {"-c", "ulimit -S -n 64 && exec \"$0\" --gtest_filter=Descriptors.RaiseChild", self},
       .env = {"TALVORO_LOWERED_FILE_LIMIT=1"}});
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->status.success()) << done->out << done->err;
  // A skipped child would also succeed, so the output must show that exactly one test passed.
  EXPECT_NE(done->out.find("[  PASSED  ] 1 test"), std::string::npos) << done->out;
}

}  // namespace
}  // namespace tv::platform
