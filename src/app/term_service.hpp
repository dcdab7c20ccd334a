#pragma once
// The integrated terminal and agents: shells and agents' command-line tools in pseudo-terminal
// sessions, their input, size and end; output and ends reach the page as "term:data" and
// "term:exit", or output as bytes on a stream the page opened for the session.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/catalogue.hpp"
#include "app/config_service.hpp"
#include "app/env_service.hpp"
#include "app/page.hpp"
#include "base/env_record.hpp"
#include "base/output_stream.hpp"
#include "term/manager.hpp"

namespace tv::app {

class TermService {
 public:
  TermService(EnvService& envs, const ConfigService& config, const Page& page)
      : envs_(envs), config_(config), events_(page) {}

  void bind(Catalogue& c);

  // Both return the environment the session runs in, for the page's label.
  Result<Env> TermStart(const std::string& id, const std::string& folder, const Env& env,
                        int columns, int rows);
  Result<Env> TermStartAgent(const std::string& id, const std::string& agent,
                             const std::string& folder, const Env& env, int columns, int rows);
  Status TermWrite(const std::string& id, const std::string& data);
  Status TermResize(const std::string& id, int columns, int rows);
  Status TermAck(const std::string& id, std::int64_t units);
  void TermClose(const std::string& id);
  void TermCloseAll();

  // From now on the session `id` sends its output as bytes to `stream` instead of "term:data"
  // events, until it ends or the stream's reader goes; its end then finishes the stream before
  // "term:exit" goes out. The page opens the stream before it starts the session, so that no
  // output takes the other way; a later stream for the same id takes over.
  void attachStream(const std::string& id, std::shared_ptr<OutputStream> stream);

  // Blocks until every session has reported its end; false on time-out.
  bool waitIdle(std::chrono::milliseconds limit) { return terms_.waitIdle(limit); }

 private:
  struct Events : term::Events {
    explicit Events(const Page& p) : page(p) {}
    term::AckUnit Data(const std::string& id, std::string text) override;
    void Exit(const std::string& id, std::int64_t code) override;
    std::size_t unsentBytes(const std::string& id) const override;
    std::shared_ptr<OutputStream> stream(const std::string& id) const;

    const Page& page;
    mutable std::mutex mu;
    std::map<std::string, std::shared_ptr<OutputStream>> streams;  // guarded by mu
  };
  // The folder a session starts in: `folder`, or the home folder of the environment.
  Result<std::string> startFolder(const std::string& folder, const Env& effective);
  Result<Env> startSession(const std::string& id, const Env& env, const std::string& dir,
                           const std::string& line, int columns, int rows);

  EnvService& envs_;
  const ConfigService& config_;
  Events events_;
  term::Manager terms_{events_};  // last: its sessions end before what they report to
};

}  // namespace tv::app
