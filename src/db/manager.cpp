/*
 * Opens, tests and tracks database sessions by connection id. openDB turns a definition into a
 * pool that connects only when a lease is taken. session() returns the open session, or it loads
 * the stored definition, opens a pool, pings it and registers the session under mu_. Disconnect
 * and CloseAll take sessions out of the map before closing them, so mu_ is never held while
 * connections close. A reaper thread prunes idle pool connections every 30 seconds until the
 * manager is destroyed.
 */
#include "db/manager.hpp"

#include "db/drivers.hpp"
#include "db/dsn.hpp"
#include "db/pool_call.hpp"

namespace tv::db {
namespace {

// Connects and pings under the time limit.
Status pingPool(Pool& pool) {
  auto lease = TV_TRY(pool.acquire());
  CallLimit call(*lease, kShortTimeLimit);
  auto st = lease->ping();
  // A ping that fails after the limit has passed is reported as the time-out instead of the
  // driver's cancellation error.
  if (!st && call.expired()) return fail(timedOut());
  return st;
}

}  // namespace

Result<std::shared_ptr<Pool>> openDB(std::string_view password, const Conn& c) {
  auto ds = TV_TRY(dsn(password, c));
  // The DSN is built once here, so a bad definition fails before any pool exists, and every
  // connection the pool opens later uses the captured copy.
  return Pool::make([ds = std::move(ds)] { return openConnection(ds); });
}

void Session::close() {
  {
    std::lock_guard lock(cmu);
    // Cancelling under cmu stops a running console query, and taking run next waits for that query
    // to finish before the console lease goes.
    if (cancel) cancel();
  }
  {
    std::lock_guard lock(run);
    console.reset();
  }
  // Resetting the console lease first returns its connection to the pool as idle, so this close
  // then closes it together with the other idle connections.
  db->close();
}

Manager::Manager(Store& store)
    : store_(store), reaper_([this](std::stop_token stop) {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        // The predicate is always false, so wait_for returns false both on the 30-second time-out
        // and on a stop; the stop_requested check tells the two apart, and a stop ends the loop at
        // once.
        while (!cv.wait_for(lock, stop, std::chrono::seconds(30), [] { return false; }) &&
               !stop.stop_requested()) {
          // The pools are copied under mu_ and pruned outside it, because pruning closes
          // connections, and closing can wait on the network.
          std::vector<std::shared_ptr<Pool>> pools;
          {
            std::lock_guard g(mu_);
            for (const auto& [id, s] : open_)
              pools.push_back(s->db);
          }
          for (const auto& p : pools)
            p->pruneIdle(Pool::Clock::now());
        }
      }) {}

Manager::~Manager() {
  // The reaper is stopped and joined before CloseAll, so it no longer reads open_ or prunes pools
  // that are closing.
  reaper_.request_stop();
  if (reaper_.joinable()) reaper_.join();
  CloseAll();
}

Status Manager::Test(const Conn& c, std::string_view password, bool useStored) {
  std::string pw(password);
  // The stored password is used only when asked for and the definition has an id; a definition
  // with an empty id keeps the given password.
  if (useStored && !c.id.empty()) pw = TV_TRY(store_.Get(c.id)).password;
  auto pool = TV_TRY(openDB(pw, c));
  auto st = pingPool(*pool);
  // The test pool is closed whatever the ping gave and is never registered.
  pool->close();
  return st;
}

Result<std::shared_ptr<Session>> Manager::session(const std::string& id) {
  {
    std::lock_guard lock(mu_);
    if (auto it = open_.find(id); it != open_.end()) return it->second;
  }
  // Loading and connecting run without mu_, so other ids are not blocked, and two callers may open
  // the same id at the same time.
  auto def = TV_TRY(store_.Get(id));
  auto pool = TV_TRY(openDB(def.password, def.conn));
  if (auto st = pingPool(*pool); !st) {
    pool->close();
    return fail(st.error());
  }
  std::lock_guard lock(mu_);
  // If another caller registered this id in the meantime, this pool is closed and the existing
  // session is returned, which keeps one session per id.
  if (auto it = open_.find(id); it != open_.end()) {
    pool->close();
    return it->second;
  }
  auto s = std::make_shared<Session>();
  s->conn = std::move(def.conn);
  s->db = std::move(pool);
  open_[id] = s;
  return s;
}

Status Manager::Connect(const std::string& id) {
  TV_TRY(session(id));
  return {};
}

void Manager::Disconnect(const std::string& id) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard lock(mu_);
    auto it = open_.find(id);
    if (it == open_.end()) return;
    // The session is removed under the lock but closed outside it, because close waits for a
    // running console query.
    s = std::move(it->second);
    open_.erase(it);
  }
  s->close();
}

void Manager::CloseAll() {
  std::map<std::string, std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(mu_);
    all.swap(open_);
  }
  for (auto& [id, s] : all)
    s->close();
}

std::vector<std::string> Manager::Connected() {
  std::lock_guard lock(mu_);
  std::vector<std::string> ids;
  for (const auto& [id, s] : open_)
    ids.push_back(id);
  return ids;
}

}  // namespace tv::db
