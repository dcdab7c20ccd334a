#pragma once
// Work on a pooled connection under the time limit of the manager's short operations.
#include <chrono>
#include <string>
#include <utility>

#include "base/error.hpp"
#include "db/pool.hpp"
#include "db/watchdog.hpp"

namespace tv::db {

inline constexpr std::chrono::seconds kShortTimeLimit{30};

inline Error timedOut() {
  return Error("se agotó el tiempo de espera (" + std::to_string(kShortTimeLimit.count()) + " s)",
               Errc::timeout);
}

// Runs fn(Connection&) on a pooled connection; past the time limit the statement is cancelled
// and the time-out reported. A connection found broken (the server dropped it while idle) is
// replaced once.
template <class F>
auto onPool(Pool& pool, F&& fn) -> decltype(fn(std::declval<Connection&>())) {
  for (int attempt = 0;; ++attempt) {
    auto lease = TV_TRY(pool.acquire());
    Watchdog dog(kShortTimeLimit, [&] { lease->cancel(); });
    auto r = fn(*lease);
    if (r) return r;
    if (dog.expired()) {
      lease.drop();
      return std::unexpected(timedOut());
    }
    if (!lease->broken() || attempt > 0) return r;
  }
}

}  // namespace tv::db
