#pragma once
// Work on a pooled connection under the time limit of the manager's short operations.
#include <chrono>
#include <string>
#include <utility>

#include "base/context.hpp"
#include "base/error.hpp"
#include "db/pool.hpp"

namespace tv::db {

inline constexpr std::chrono::seconds kShortTimeLimit{30};

inline Error timedOut() {
  return Error("se agotó el tiempo de espera (" + std::to_string(kShortTimeLimit.count()) + " s)",
               Errc::timeout);
}

// Cancels the statement running on a connection once `limit` has passed. The one deadline
// timer of the contexts does it, so a call costs no thread of its own; the cancel then runs on
// that timer's thread.
class CallLimit {
 public:
  CallLimit(Connection& conn, Context::Clock::duration limit)
      : ctx_(Context().withTimeout(limit)), cancel_(ctx_.onDone([&conn] { conn.cancel(); })) {}
  bool expired() const { return ctx_.done(); }

 private:
  Context ctx_;
  Context::Registration cancel_;  // destroyed first: waits for a cancel that is running
};

// Runs fn(Connection&) on a pooled connection; past the time limit the statement is cancelled
// and the time-out reported. A connection found broken (the server dropped it while idle) is
// replaced once.
template <class F>
auto onPool(Pool& pool, F&& fn, Context::Clock::duration limit = kShortTimeLimit)
    -> decltype(fn(std::declval<Connection&>())) {
  for (int attempt = 0;; ++attempt) {
    auto lease = TV_TRY(pool.acquire());
    CallLimit call(*lease, limit);  // declared after the lease: no cancel reaches a freed one
    auto r = fn(*lease);
    if (r) return r;
    if (call.expired()) {
      lease.drop();
      return std::unexpected(timedOut());
    }
    if (!lease->broken() || attempt > 0) return r;
  }
}

}  // namespace tv::db
