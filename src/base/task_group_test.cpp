#include "base/task_group.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tv {
namespace {

using namespace std::chrono_literals;

TEST(TaskGroup, WaitReportsWhetherEveryTaskEnded) {
  TaskGroup group;
  EXPECT_TRUE(group.wait(0ms)) << "an empty group is idle";
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<int> done = 0;
  for (int i = 0; i < 3; ++i)
    group.spawn([&, gate] {
      gate.wait();
      ++done;
    });
  EXPECT_FALSE(group.wait(50ms));
  EXPECT_EQ(group.running(), 3u);
  release.set_value();
  EXPECT_TRUE(group.wait(5s));
  EXPECT_EQ(done, 3);
  EXPECT_EQ(group.running(), 0u);
}

TEST(TaskGroup, DestructorJoinsRunningTasks) {
  std::atomic<bool> finished = false;
  {
    TaskGroup group;
    group.spawn([&] {
      std::this_thread::sleep_for(100ms);
      finished = true;
    });
  }
  EXPECT_TRUE(finished);
}

TEST(TaskGroup, EndedTasksLetGoOfWhatTheyHeldBeforeCountingAsEnded) {
  // A manager's task holds its session until it ends; a wait that returns must mean the
  // session is gone, or a shutdown could free what the session still uses.
  TaskGroup group;
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  group.spawn([held = std::move(held)] {});
  ASSERT_TRUE(group.wait(5s));
  EXPECT_TRUE(watch.expired());
  // Many short tasks in a row: ended threads are joined as new ones start.
  for (int i = 0; i < 200; ++i)
    group.spawn([] {});
  EXPECT_TRUE(group.wait(5s));
}

}  // namespace
}  // namespace tv
