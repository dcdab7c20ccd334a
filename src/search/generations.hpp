#pragma once
// The searches running at once. A page searches every project folder with one call each, all
// of one generation; a newer generation cancels every older one, so typing on supersedes what
// was asked before without one folder's call cancelling its siblings.
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/context.hpp"

namespace tv::search {

class Generations {
 public:
  // Keeps a search registered while it runs.
  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    const Context& context() const { return context_; }

   private:
    friend class Generations;
    Lease(Generations* owner, std::uint64_t id, Context context)
        : owner_(owner), id_(id), context_(std::move(context)) {}
    Generations* owner_;
    std::uint64_t id_;
    Context context_;
  };

  // Registers a search of `generation` running under `call`. Older generations still running
  // are cancelled; when a newer one already runs, this search is cancelled at once (its answer
  // would be dropped anyway). Generation 0 comes from a caller that names none: it supersedes
  // every search before it.
  Lease begin(Context call, std::int64_t generation);

  // Cancels every running search.
  void cancelAll();

 private:
  struct Running {
    std::uint64_t id;
    std::int64_t generation;
    Context context;
  };
  void end(std::uint64_t id);

  std::mutex mu_;
  std::uint64_t nextId_ = 1;
  std::vector<Running> running_;
};

}  // namespace tv::search
