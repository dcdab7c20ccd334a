/*
 * Tests that CallPool runs a blocked job and a quick one side by side, reuses threads for jobs run
 * one after another, and refuses jobs once draining has begun.
 */
#include "bridge/call_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tv::bridge {
namespace {

TEST(CallPool, ABlockedCallNeverHoldsUpAnother) {
  CallPool pool;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<void> quickDone;
  // The first job blocks until release is set, so the second can only finish within five seconds
  // if it gets a thread of its own.
  pool.run([released] { released.wait(); });
  pool.run([&] { quickDone.set_value(); });
  EXPECT_EQ(quickDone.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  release.set_value();
  EXPECT_TRUE(pool.drain(std::chrono::seconds(5)));
}

TEST(CallPool, ReusesIdleThreads) {
  CallPool pool;
  // Each job is awaited before the next is queued, so an idle thread is normally there to take it.
  for (int i = 0; i < 200; ++i) {
    std::promise<void> done;
    pool.run([&] { done.set_value(); });
    done.get_future().wait();
  }
  // A finished call hands its thread back a moment after it signals, so allow a few spares.
  EXPECT_LE(pool.threadCount(), 10u);
}

TEST(CallPool, DrainReportsCallsStillRunning) {
  CallPool pool;
  std::promise<void> release;
  auto released = release.get_future().share();
  pool.run([released] { released.wait(); });
  // Drain times out after 50 ms because the job is still blocked, but the pool stays stopping, so
  // the next run is dropped.
  EXPECT_FALSE(pool.drain(std::chrono::milliseconds(50)));
  std::atomic<bool> ran{false};
  pool.run([&] { ran = true; });  // refused once stopping
  release.set_value();
  EXPECT_TRUE(pool.drain(std::chrono::seconds(5)));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tv::bridge
