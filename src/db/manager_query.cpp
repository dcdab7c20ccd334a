// Console queries: one at a time per connection, on the session's dedicated console connection,
// so that what a statement sets (current schema, temporary tables, variables) lasts.
#include <atomic>
#include <chrono>

#include "db/classify.hpp"
#include "db/manager.hpp"

namespace tv::db {

Result<QueryResult> Manager::Query(const std::string& id, std::string_view sql,
                                   std::int64_t limit) {
  auto s = TV_TRY(session(id));
  std::lock_guard run(s->run);
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  const auto setCancel = [&](std::function<void()> fn) {
    std::lock_guard lock(s->cmu);
    s->cancel = std::move(fn);
  };
  setCancel([cancelled] { *cancelled = true; });

  if (!s->console) {
    auto lease = s->db->acquire();
    if (!lease) {
      setCancel(nullptr);
      return fail(lease.error());
    }
    s->console.emplace(std::move(*lease));
  }
  Connection* conn = &**s->console;
  setCancel([cancelled, conn] {
    *cancelled = true;
    conn->cancel();
  });

  const auto start = std::chrono::steady_clock::now();
  Result<QueryResult> r = *cancelled ? Result<QueryResult>(fail("consulta cancelada"))
                                     : conn->run(sql, returnsRows(sql), limit);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // No cancel call may reach the connection once it can be closed below.
  setCancel(nullptr);

  if (!r) {
    if (*cancelled || conn->broken()) {
      s->console->drop();
      s->console.reset();
    }
    if (*cancelled) return fail("consulta cancelada", Errc::cancelled);
    return r;
  }
  r->millis = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return r;
}

bool Manager::Cancel(const std::string& id) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard lock(mu_);
    auto it = open_.find(id);
    if (it == open_.end()) return false;
    s = it->second;
  }
  std::lock_guard lock(s->cmu);
  if (!s->cancel) return false;
  s->cancel();
  return true;
}

}  // namespace tv::db
