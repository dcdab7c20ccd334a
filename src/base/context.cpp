#include "base/context.hpp"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tv {

struct Context::State {
  std::stop_source source;
  std::mutex mu;
  std::optional<Error> reason;  // set once, under mu, before source is stopped

  std::optional<Clock::time_point> deadline;  // the earliest of its own and its ancestors'
  bool ownDeadline = false;                   // whether `deadline` is this context's own limit
  std::string timeoutText;

  // Members below are destroyed first: the link to the parent goes away (waiting for a
  // propagation that may be running) while the rest of the state is still whole.
  std::shared_ptr<State> parent;
  std::optional<std::stop_callback<std::function<void()>>> link;

  void end(Error why) {
    {
      std::lock_guard lock(mu);
      if (reason) return;
      reason = std::move(why);
    }
    source.request_stop();
  }

  std::optional<Error> ended() {
    std::lock_guard lock(mu);
    return reason;
  }

  // An ended ancestor and a passed deadline count at once, even before the propagation
  // through the link or the timer thread has reached this context.
  bool isDone() {
    if (ended()) return true;
    if (parent && parent->isDone()) {
      if (auto why = parent->ended()) end(*why);
      return true;
    }
    if (ownDeadline && Clock::now() >= *deadline) {
      end(Error(timeoutText, Errc::timeout));
      return true;
    }
    return false;
  }
};

namespace {

// One thread for every time limit in the process: it ends each context when its deadline
// comes. It holds weak references only, so a context that goes away early costs nothing but
// its queue entry, and those are pruned as the queue grows.
class Timer {
 public:
  ~Timer() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void add(Context::Clock::time_point due, const std::shared_ptr<Context::State>& s) {
    {
      std::lock_guard lock(mu_);
      if (queue_.size() >= pruneAt_) {
        std::erase_if(queue_, [](const auto& e) { return e.second.expired(); });
        pruneAt_ = std::max<std::size_t>(256, queue_.size() * 2);
      }
      queue_.emplace(due, s);
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    cv_.notify_all();
  }

 private:
  void run() {
    std::unique_lock lock(mu_);
    while (!stopping_) {
      if (queue_.empty()) {
        cv_.wait(lock);
        continue;
      }
      auto first = queue_.begin();
      // A copy: the entry may be pruned by add() while this thread waits.
      const auto due = first->first;
      if (Context::Clock::now() < due) {
        cv_.wait_until(lock, due);
        continue;
      }
      std::weak_ptr<Context::State> weak = std::move(first->second);
      queue_.erase(first);
      lock.unlock();
      if (auto s = weak.lock()) s->isDone();
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::multimap<Context::Clock::time_point, std::weak_ptr<Context::State>> queue_;
  std::size_t pruneAt_ = 256;
  bool stopping_ = false;
  std::thread thread_;
};

Timer& timer() {
  static Timer t;
  return t;
}

std::string describe(Context::Clock::duration d) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(d).count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

}  // namespace

Context Context::withCancel() const {
  auto s = std::make_shared<State>();
  if (state_) {
    s->parent = state_;
    s->deadline = state_->deadline;
    State* self = s.get();
    s->link.emplace(state_->source.get_token(), [self] {
      if (auto why = self->parent->ended()) self->end(*why);
    });
  }
  return Context(std::move(s));
}

Context Context::limited(Clock::time_point deadline, std::string text) const {
  Context c = withCancel();
  State& s = *c.state_;
  if (s.deadline && *s.deadline <= deadline) return c;  // an ancestor's limit comes first
  s.deadline = deadline;
  s.ownDeadline = true;
  s.timeoutText = std::move(text);
  if (!s.isDone()) timer().add(deadline, c.state_);
  return c;
}

Context Context::withDeadline(Clock::time_point deadline) const {
  return limited(deadline, "deadline exceeded");
}

Context Context::withTimeout(Clock::duration limit) const {
  return limited(Clock::now() + limit, "timed out after " + describe(limit));
}

void Context::cancel() const {
  if (state_) state_->end(Error("cancelled", Errc::cancelled));
}

bool Context::done() const {
  return state_ && state_->isDone();
}

Status Context::check() const {
  if (!done()) return {};
  return fail(*state_->ended());
}

std::optional<Context::Clock::time_point> Context::deadline() const {
  if (!state_) return std::nullopt;
  return state_->deadline;
}

void Context::wait() const {
  while (!waitFor(std::chrono::hours(24))) {
  }
}

bool Context::waitFor(Clock::duration limit) const {
  const auto until = Clock::now() + limit;
  if (!state_) {
    std::this_thread::sleep_until(until);
    return false;
  }
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  while (!done()) {
    const auto now = Clock::now();
    if (now >= until) return false;
    auto wake = until;
    if (state_->deadline) wake = std::min(wake, *state_->deadline);
    cv.wait_until(lock, state_->source.get_token(), wake, [] { return false; });
  }
  return true;
}

Context::Registration Context::onDone(std::function<void()> callback) const {
  Registration r;
  if (!state_) return r;
  state_->isDone();  // a deadline that has passed ends the context before registering
  r.callback_ = std::make_unique<std::stop_callback<std::function<void()>>>(
      state_->source.get_token(), std::move(callback));
  return r;
}

std::stop_token Context::token() const {
  if (!state_) return {};
  return state_->source.get_token();
}

}  // namespace tv
