#pragma once
// A pool of connections for one definition: at most `maxOpen` connections at a time (in use
// and idle together), idle ones closed once unused for `idleLimit`. A lease hands a connection
// out and returns it when it ends; a broken connection is closed instead of returned.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/error.hpp"
#include "db/connection.hpp"

namespace tv::db {

class Pool;

class Lease {
 public:
  Lease() = default;
  Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> conn)
      : pool_(std::move(pool)), conn_(std::move(conn)) {}
  Lease(Lease&&) noexcept = default;
  Lease& operator=(Lease&& other) noexcept;
  Lease(const Lease&) = delete;
  ~Lease() { release(); }

  Connection* operator->() const { return conn_.get(); }
  Connection& operator*() const { return *conn_; }
  explicit operator bool() const { return conn_ != nullptr; }
  // Closes the connection instead of returning it to the pool.
  void drop() { dropped_ = true; }
  void release();

 private:
  std::shared_ptr<Pool> pool_;
  std::unique_ptr<Connection> conn_;
  bool dropped_ = false;
};

class Pool : public std::enable_shared_from_this<Pool> {
 public:
  using Clock = std::chrono::steady_clock;
  using Opener = std::function<Result<std::unique_ptr<Connection>>()>;

  static std::shared_ptr<Pool> make(Opener open, std::size_t maxOpen = 4,
                                    Clock::duration idleLimit = std::chrono::minutes(5));

  // Waits while every allowed connection is in use.
  Result<Lease> acquire();
  // Closes idle connections unused for longer than the idle limit at `now`.
  void pruneIdle(Clock::time_point now);
  // Closes the idle connections; leases still out close theirs when they end.
  void close();

  std::size_t openCount();
  std::size_t idleCount();

  Pool(Opener open, std::size_t maxOpen, Clock::duration idleLimit);

 private:
  friend class Lease;
  void giveBack(std::unique_ptr<Connection> conn, bool reuse);

  struct Idle {
    std::unique_ptr<Connection> conn;
    Clock::time_point since;
  };

  const Opener open_;
  const std::size_t maxOpen_;
  const Clock::duration idleLimit_;
  std::mutex mu_;
  std::condition_variable freed_;
  std::size_t open_count_ = 0;
  std::deque<Idle> idle_;
  bool closed_ = false;
};

}  // namespace tv::db
