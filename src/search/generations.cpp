/*
 * Tracks running searches under a mutex so that each begin cancels older generations, cancels the
 * new search itself when a newer one already runs, and returns a Lease. The Lease's destructor
 * unregisters the search through end, and the id taken from nextId_ ties the Lease to its entry in
 * running_.
 */
#include "search/generations.hpp"

#include <algorithm>
#include <utility>

namespace tv::search {

Generations::Lease::Lease(Lease&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      id_(other.id_),
      context_(std::move(other.context_)) {}

// A moved-from lease has a null owner, so only the last holder of a search unregisters it.
Generations::Lease::~Lease() {
  if (owner_) owner_->end(id_);
}

Generations::Lease Generations::begin(Context call, std::int64_t generation) {
  std::lock_guard lock(mu_);
  // Ended searches (cancelled ones still winding down) neither cancel nor get cancelled.
  std::erase_if(running_, [](const Running& r) { return r.context.done(); });
  bool superseded = false;
  for (const auto& r : running_) {
    // Example: with 5 and 7 running, begin with 6 cancels 5 and is itself cancelled because of 7,
    // while equal generations leave each other alone; generation 0 takes only the first branch, so
    // it cancels all and is never superseded.
    if (generation == 0 || r.generation < generation) {
      r.context.cancel();
    } else if (r.generation > generation) {
      superseded = true;
    }
  }
  // The cancelled call is still registered, but the sweep at the next begin drops it once its
  // context is done.
  if (superseded) call.cancel();
  const auto id = nextId_++;
  running_.push_back({id, generation, call});
  return Lease(this, id, std::move(call));
}

void Generations::cancelAll() {
  std::lock_guard lock(mu_);
  for (const auto& r : running_)
    r.context.cancel();
}

void Generations::end(std::uint64_t id) {
  std::lock_guard lock(mu_);
  std::erase_if(running_, [&](const Running& r) { return r.id == id; });
}

}  // namespace tv::search
