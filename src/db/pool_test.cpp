/*
 * Tests the pool with in-memory connections that need no server. FakeConnection tracks the number
 * of live instances through a shared counter, so a test can see when connections are opened and
 * closed, and HangingConnection blocks in run until cancel is called. The first test checks the
 * default limit of four, waiting, reuse, pruning against the five-minute default and closing. The
 * second checks that onPool cancels a statement past its limit, reports a time-out, and neither
 * reuses nor retries the connection.
 */
#include "db/pool.hpp"

#include "db/pool_call.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tv::db {
namespace {

class FakeConnection final : public Connection {
 public:
  // The counter rises on construction and falls on destruction, so it equals the number of
  // connections that currently exist.
  explicit FakeConnection(std::atomic<int>& live) : live_(live) { ++live_; }
  ~FakeConnection() override { --live_; }
  Result<QueryResult> run(std::string_view, bool, std::int64_t) override { return QueryResult{}; }
  Result<TextRows> select(std::string_view, const Args&) override { return TextRows{}; }
  Result<std::int64_t> exec(std::string_view, const Args&) override { return 0; }
  Status ping() override { return {}; }
  void cancel() override {}
  bool broken() const override { return false; }

 private:
  std::atomic<int>& live_;
};

// The pool's own rules, with connections that need no server.
TEST(Pool, AtMostFourOpenIdleOnesReusedThenPruned) {
  std::atomic<int> live = 0;
  // Pool::make gets no limits here, so the defaults of four connections and five idle minutes
  // apply.
  auto pool = Pool::make([&]() -> Result<std::unique_ptr<Connection>> {
    return std::make_unique<FakeConnection>(live);
  });
  std::vector<Lease> leases;
  for (int i = 0; i < 4; ++i)
    leases.push_back(*pool->acquire());
  EXPECT_EQ(live, 4);

  std::atomic<bool> got = false;
  std::thread fifth([&] {
    auto l = pool->acquire();
    got = true;
  });
  // The pause gives the fifth thread time to reach acquire, where it should still be blocked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(got) << "a fifth caller waits";
  // Ending one lease parks its connection as idle and wakes the fifth caller, which reuses it
  // instead of opening a fifth.
  leases.pop_back();
  fifth.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(live, 4) << "the returned connection was reused";

  // The fifth thread's lease ended with the thread, so after clearing the rest all four
  // connections are idle.
  leases.clear();
  EXPECT_EQ(pool->idleCount(), 4u);
  // Four minutes is within the five-minute limit, so nothing is pruned, and six minutes is past it
  // for every idle connection.
  pool->pruneIdle(Pool::Clock::now() + std::chrono::minutes(4));
  EXPECT_EQ(live, 4);
  pool->pruneIdle(Pool::Clock::now() + std::chrono::minutes(6));
  EXPECT_EQ(live, 0);
  EXPECT_EQ(pool->openCount(), 0u);

  // No connection is idle now, so this acquire opens a new one.
  auto kept = pool->acquire();
  ASSERT_TRUE(kept);
  // The drop makes the lease close its connection when it ends instead of returning it.
  kept->drop();
  pool->close();
  // After close, acquire fails at once instead of waiting.
  EXPECT_FALSE(pool->acquire());
  *kept = Lease();
  EXPECT_EQ(live, 0) << "a lease ending after close closes its connection";
}

// A statement that runs until it is cancelled.
class HangingConnection final : public Connection {
 public:
  Result<QueryResult> run(std::string_view, bool, std::int64_t) override {
    std::unique_lock lock(mu_);
    // run blocks until cancel sets the flag, then fails with a server-style cancellation message.
    woke_.wait(lock, [&] { return cancelled_; });
    return fail("canceling statement due to user request");
  }
  Result<TextRows> select(std::string_view, const Args&) override { return TextRows{}; }
  Result<std::int64_t> exec(std::string_view, const Args&) override { return 0; }
  Status ping() override { return {}; }
  void cancel() override {
    std::lock_guard lock(mu_);
    cancelled_ = true;
    woke_.notify_all();
  }
  bool broken() const override { return false; }

 private:
  std::mutex mu_;
  std::condition_variable woke_;
  bool cancelled_ = false;
};

TEST(Pool, AStatementPastItsLimitIsCancelledAndReportedAsATimeOut) {
  std::atomic<int> opened = 0;
  auto pool = Pool::make([&]() -> Result<std::unique_ptr<Connection>> {
    ++opened;
    return std::make_unique<HangingConnection>();
  });
  // With a 50 ms limit, CallLimit's timer calls cancel, run returns its error, and onPool finds
  // the limit expired.
  auto r = onPool(
      *pool, [](Connection& c) { return c.run("select pg_sleep(60)", true, 0); },
      std::chrono::milliseconds(50));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is(Errc::timeout)) << r.error().text;
  // On a time-out the lease is dropped, so the connection is closed instead of parked.
  EXPECT_EQ(pool->idleCount(), 0u) << "the cancelled connection is not reused";
  // onPool tries again only when a connection is broken, and this one reports itself sound.
  EXPECT_EQ(opened, 1) << "a cancelled statement is not tried again";
}

}  // namespace
}  // namespace tv::db
