#pragma once
// Cancellation and time limits for work that may run long: a child process, a WSL query, a
// search. A Context is a cheap, shareable handle; copies refer to the same state. Cancelling
// a context cancels every context derived from it, and a derived context may add its own time
// limit, so the application keeps one root (cancelled at shutdown) and hands each operation a
// child with that operation's limit:
//
//   Context call = root.withTimeout(std::chrono::seconds(10));
//   auto kill = call.onDone([&] { process.kill(); });
//   ...
//   if (auto s = call.check(); !s) return fail(s.error());   // Errc::cancelled or Errc::timeout
//
// A default-constructed Context is never done and has no deadline.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/error.hpp"

namespace tv {

class Context {
 public:
  using Clock = std::chrono::steady_clock;

  // Keeps a callback registered with onDone; destroying it unregisters the callback and, when
  // the callback is running on another thread at that moment, waits for it to return.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&&) noexcept = default;
    Registration& operator=(Registration&&) noexcept = default;
    ~Registration() = default;

   private:
    friend class Context;
    std::unique_ptr<std::stop_callback<std::function<void()>>> callback_;
  };

  Context() = default;

  // A child that is done when this context is, or when cancel() is called on it.
  Context withCancel() const;
  // A child that also ends with Errc::timeout once `limit` has passed.
  Context withTimeout(Clock::duration limit) const;
  // A child that also ends with Errc::timeout at `deadline`.
  Context withDeadline(Clock::time_point deadline) const;

  // Ends this context and everything derived from it with Errc::cancelled; the first reason
  // wins, later calls change nothing. A no-op on a default-constructed context.
  void cancel() const;

  bool done() const;
  // Empty while the context runs; then the reason it ended (Errc::cancelled or Errc::timeout).
  Status check() const;
  // The earliest time limit of this context and its ancestors.
  std::optional<Clock::time_point> deadline() const;

  // Blocks until the context is done.
  void wait() const;
  // Blocks until the context is done or `limit` has passed; true when done.
  bool waitFor(Clock::duration limit) const;

  // Runs `callback` once when the context ends, on the thread that ends it (or at once, on
  // this thread, when it already has). The callback must be quick and must not block.
  [[nodiscard]] Registration onDone(std::function<void()> callback) const;

  // For interfaces that take a standard stop token.
  std::stop_token token() const;

  struct State;  // shared by the copies of one context; defined with the implementation

 private:
  explicit Context(std::shared_ptr<State> s) : state_(std::move(s)) {}
  Context limited(Clock::time_point deadline, std::string timeoutText) const;
  std::shared_ptr<State> state_;
};

}  // namespace tv
