#pragma once
// A call carried out on the window toolkit's one thread while the caller waits for it.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "base/error.hpp"

namespace tv::shell {

// Hands `f` to `post` (which runs a job later, on the toolkit's thread) and waits up to `limit`
// for it to finish. `f` may refer to the caller's locals: once the caller has given up, `f`
// never runs, and a run already under way is waited for.
inline Status callAndWait(const std::function<void(std::function<void()>)>& post,
                          std::function<void()> f, std::chrono::milliseconds limit) {
  struct Call {
    std::mutex mu;
    bool abandoned = false;
    std::promise<void> done;
  };
  auto call = std::make_shared<Call>();
  auto finished = call->done.get_future();
  post([f = std::move(f), call] {
    std::lock_guard lock(call->mu);
    if (call->abandoned) return;
    f();
    call->done.set_value();
  });
  if (finished.wait_for(limit) == std::future_status::ready) return {};
  std::lock_guard lock(call->mu);
  if (finished.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return {};
  call->abandoned = true;
  return fail("the window did not answer");
}

}  // namespace tv::shell
