#include "db/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tv::db {
namespace {

class FakeConnection final : public Connection {
 public:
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
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(got) << "a fifth caller waits";
  leases.pop_back();
  fifth.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(live, 4) << "the returned connection was reused";

  leases.clear();
  EXPECT_EQ(pool->idleCount(), 4u);
  pool->pruneIdle(Pool::Clock::now() + std::chrono::minutes(4));
  EXPECT_EQ(live, 4);
  pool->pruneIdle(Pool::Clock::now() + std::chrono::minutes(6));
  EXPECT_EQ(live, 0);
  EXPECT_EQ(pool->openCount(), 0u);

  auto kept = pool->acquire();
  ASSERT_TRUE(kept);
  kept->drop();
  pool->close();
  EXPECT_FALSE(pool->acquire());
  *kept = Lease();
  EXPECT_EQ(live, 0) << "a lease ending after close closes its connection";
}

}  // namespace
}  // namespace tv::db
