/*
 * Implements the connection pool and its lease. acquire reserves a slot under mu_ and opens the
 * connection outside the lock. A lease's release hands the connection to giveBack, which parks it
 * as idle with a timestamp or frees its slot, and pruneIdle and close take idle connections out.
 * open_count_ counts connections in use, idle or being opened, and freed_ wakes waiters whenever
 * the count drops or an idle connection appears.
 */
#include "db/pool.hpp"

#include <vector>

namespace tv::db {

Lease& Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    // The lease's current connection is handed back first, so assigning over a held lease does not
    // keep its slot taken.
    release();
    pool_ = std::move(other.pool_);
    conn_ = std::move(other.conn_);
    dropped_ = other.dropped_;
  }
  return *this;
}

void Lease::release() {
  if (!conn_) return;
  // A dropped or broken connection is closed and its slot freed instead of being parked as idle.
  const bool reuse = !dropped_ && !conn_->broken();
  pool_->giveBack(std::move(conn_), reuse);
  // Resetting pool_ lets the lease stop keeping the pool alive.
  pool_.reset();
}

std::shared_ptr<Pool> Pool::make(Opener open, std::size_t maxOpen, Clock::duration idleLimit) {
  return std::make_shared<Pool>(std::move(open), maxOpen, idleLimit);
}

Pool::Pool(Opener open, std::size_t maxOpen, Clock::duration idleLimit)
    : open_(std::move(open)), maxOpen_(maxOpen), idleLimit_(idleLimit) {}

Result<Lease> Pool::acquire() {
  {
    std::unique_lock lock(mu_);
    // The wait ends once the pool is closed, a connection is idle or a slot is free.
    freed_.wait(lock, [&] { return closed_ || !idle_.empty() || open_count_ < maxOpen_; });
    if (closed_) return fail("la conexión está cerrada");
    if (!idle_.empty()) {
      // The most recently returned connection is reused first, leaving the older ones at the front
      // to age past the idle limit.
      auto conn = std::move(idle_.back().conn);
      idle_.pop_back();
      return Lease(shared_from_this(), std::move(conn));
    }
    ++open_count_;  // the slot is taken while connecting, outside the lock
  }
  auto conn = open_();
  if (!conn) {
    std::lock_guard lock(mu_);
    // A failed open gives its slot back and wakes one waiter, which may then try to open its own
    // connection.
    --open_count_;
    freed_.notify_one();
    return fail(conn.error());
  }
  return Lease(shared_from_this(), std::move(*conn));
}

void Pool::giveBack(std::unique_ptr<Connection> conn, bool reuse) {
  {
    std::lock_guard lock(mu_);
    // After close, returned connections are closed instead of parked.
    if (reuse && !closed_) {
      idle_.push_back({std::move(conn), Clock::now()});
      freed_.notify_one();
      return;
    }
    --open_count_;
    freed_.notify_one();
  }
  conn.reset();  // closing may wait on the network: not under the lock
}

void Pool::pruneIdle(Clock::time_point now) {
  std::vector<std::unique_ptr<Connection>> stale;
  {
    std::lock_guard lock(mu_);
    std::erase_if(idle_, [&](Idle& i) {
      // With the five-minute default, a connection idle since t is kept at t + 4 min and pruned at
      // t + 6 min.
      if (now - i.since <= idleLimit_) return false;
      stale.push_back(std::move(i.conn));
      return true;
    });
    // The stale connections are destroyed when the function returns, after the lock is released.
    open_count_ -= stale.size();
    if (!stale.empty()) freed_.notify_all();
  }
}

void Pool::close() {
  std::deque<Idle> idle;
  {
    std::lock_guard lock(mu_);
    // Waking every waiter lets each one see closed_ and fail instead of waiting on.
    closed_ = true;
    idle.swap(idle_);
    open_count_ -= idle.size();
    freed_.notify_all();
  }
}

std::size_t Pool::openCount() {
  std::lock_guard lock(mu_);
  return open_count_;
}

std::size_t Pool::idleCount() {
  std::lock_guard lock(mu_);
  return idle_.size();
}

}  // namespace tv::db
