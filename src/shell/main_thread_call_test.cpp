#include "shell/main_thread_call.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tv::shell {
namespace {

using namespace std::chrono_literals;

// Stands in for the toolkit's thread: runs each job after `delay`.
struct LateThread {
  std::chrono::milliseconds delay;
  std::vector<std::jthread> jobs;
  void post(std::function<void()> job) {
    jobs.emplace_back([job = std::move(job), d = delay] {
      std::this_thread::sleep_for(d);
      job();
    });
  }
};

TEST(MainThreadCall, AnswersInTimeOrNeverRunsForACallerWhoGaveUp) {
  std::atomic<int> runs = 0;
  {
    LateThread quick{10ms};
    int local = 0;
    auto r = callAndWait([&](std::function<void()> j) { quick.post(std::move(j)); },
                         [&] { local = 7, ++runs; }, 2s);
    ASSERT_TRUE(r);
    EXPECT_EQ(local, 7);
  }
  {
    LateThread stuck{300ms};
    auto caller = [&] {
      int local = 0;  // gone when the job comes round
      return callAndWait([&](std::function<void()> j) { stuck.post(std::move(j)); },
                         [&local, &runs] { local = 1, ++runs; }, 20ms);
    };
    auto r = caller();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "the window did not answer");
  }  // joins the late job
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tv::shell
