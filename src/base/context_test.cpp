/*
 * Exercises Context through its public interface only: a default context that never ends,
 * cancellation that reaches descendants but not ancestors or siblings, a timeout ended by the
 * timer thread with nobody polling, the earliest of nested limits winning, onDone registrations,
 * and several threads deriving from one root at once. Each test builds its own root from a default
 * Context.
 */
#include "base/context.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace tv {
namespace {

using namespace std::chrono_literals;

TEST(Context, DefaultNeverEnds) {
  Context background;
  background.cancel();
  EXPECT_FALSE(background.done());
  // An empty Status holds a value, so has_value() being true means the default context reports no
  // error.
  EXPECT_TRUE(background.check().has_value());
  EXPECT_FALSE(background.deadline().has_value());
  EXPECT_FALSE(background.waitFor(10ms));
  bool ran = false;
  // On a default context onDone returns an empty Registration and never stores the callback.
  auto r = background.onDone([&] { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(Context, CancelReachesDescendantsOnly) {
  Context root = Context().withCancel();
  Context child = root.withCancel();
  Context grandchild = child.withTimeout(1h);
  Context sibling = root.withCancel();

  child.cancel();
  EXPECT_TRUE(child.done());
  EXPECT_TRUE(grandchild.done());
  EXPECT_FALSE(root.done());
  EXPECT_FALSE(sibling.done());
  // ASSERT rather than EXPECT because the next lines call error(), which needs the result to hold
  // an error.
  ASSERT_FALSE(grandchild.check());
  EXPECT_EQ(grandchild.check().error().code, Errc::cancelled);
  EXPECT_EQ(grandchild.check().error().text, "cancelled");

  root.cancel();
  // The sibling ends through the link from root, not through any polling of its own.
  EXPECT_TRUE(sibling.waitFor(1s));
  // A child made from an ended context starts ended.
  EXPECT_TRUE(root.withTimeout(1h).done());
}

TEST(Context, TimeoutEndsWithoutAnyonePolling) {
  Context root = Context().withCancel();
  Context limited = root.withTimeout(50ms);
  std::promise<void> fired;
  auto r = limited.onDone([&] { fired.set_value(); });
  // The promise would throw on a second set_value, so this also shows the callback ran once.
  ASSERT_EQ(fired.get_future().wait_for(5s), std::future_status::ready);
  ASSERT_FALSE(limited.check());
  EXPECT_EQ(limited.check().error().code, Errc::timeout);
  // 50 ms is not a whole number of seconds, so describe() writes it in milliseconds.
  EXPECT_EQ(limited.check().error().text, "timed out after 50 ms");
  EXPECT_FALSE(root.done());

  // The first reason wins: a later cancel does not turn the timeout into a cancellation.
  limited.cancel();
  EXPECT_EQ(limited.check().error().code, Errc::timeout);
}

TEST(Context, EarliestLimitWins) {
  Context outer = Context().withTimeout(60ms);
  Context inner = outer.withTimeout(1h);
  // Inner's 1 h is later than outer's 60 ms, so it inherits outer's deadline and adds no limit of
  // its own.
  EXPECT_EQ(inner.deadline(), outer.deadline());
  Context tighter = outer.withTimeout(10ms);
  EXPECT_LT(*tighter.deadline(), *outer.deadline());

  EXPECT_TRUE(inner.waitFor(5s));
  // Inner has no limit of its own, so it ends through its parent and carries the parent's reason.
  EXPECT_EQ(inner.check().error().text, "timed out after 60 ms");  // the outer limit's reason
  EXPECT_EQ(tighter.check().error().text, "timed out after 10 ms");
  // A deadline already past ends the context inside withDeadline, before anything is queued on the
  // timer.
  EXPECT_TRUE(Context().withDeadline(Context::Clock::now() - 1s).done());
}

TEST(Context, Callbacks) {
  Context c = Context().withCancel();
  int calls = 0;
  {
    auto dropped = c.onDone([&] { ++calls; });
  }  // unregistered before the end: never runs
  auto kept = c.onDone([&] { ++calls; });
  c.cancel();
  c.cancel();
  EXPECT_EQ(calls, 1);
  // A stop callback made on a token that has already stopped runs at once, on this thread.
  auto late = c.onDone([&] { calls += 10; });  // already ended: runs at once
  EXPECT_EQ(calls, 11);
}

TEST(Context, ConcurrentUse) {
  Context root = Context().withCancel();
  std::atomic<int> ended{0};
  std::vector<std::thread> threads;
  std::vector<std::vector<Context::Registration>> registrations(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::vector<Context> mine;
      auto& regs = registrations[t];
      for (int i = 0; i < 200; ++i) {
        // Odd i derive from root and even i from the previous context, mixing flat children with
        // chains.
        mine.push_back((i % 2 ? root : mine.empty() ? root : mine.back()).withTimeout(1h));
        regs.push_back(mine.back().onDone([&] { ended.fetch_add(1); }));
      }
      root.wait();
      for (auto& c : mine) {
        ASSERT_TRUE(c.done());
        EXPECT_EQ(c.check().error().code, Errc::cancelled);
      }
    });
  }
  std::this_thread::sleep_for(20ms);
  root.cancel();
  for (auto& th : threads)
    th.join();
  // 4 threads with 200 contexts each, every callback counted once.
  EXPECT_EQ(ended.load(), 800);
}

}  // namespace
}  // namespace tv
