#pragma once
// Language servers: starting the server of a language for a folder, relaying messages (to the
// page as "lsp:msg", with "lsp:log" and "lsp:exit"), stopping, and the server's installation.
#include <chrono>
#include <string>

#include "app/catalogue.hpp"
#include "app/config_service.hpp"
#include "app/page.hpp"
#include "app/run_service.hpp"
#include "base/env_record.hpp"
#include "lsp/info.hpp"
#include "lsp/manager.hpp"

namespace tv::app {

class LspService {
 public:
  // Installs run as the one streamed run of `runs`.
  LspService(const ConfigService& config, const Page& page, RunService& runs)
      : config_(config), runs_(runs), events_(page) {}

  void bind(Catalogue& c);

  Result<lsp::LspInfo> LspStart(const std::string& language, const std::string& root,
                                const Env& env, const std::string& clientId);
  Status LspSend(const std::string& key, const std::string& message);
  void LspStop(const std::string& key);
  void LspStopAll();
  Result<std::string> LspInstallCommand(const std::string& language, const std::string& root,
                                        const Env& env);
  Status LspInstall(const std::string& language, const std::string& root, const Env& env);

  // Blocks until every server has reported its end; false on time-out.
  bool waitIdle(std::chrono::milliseconds limit) { return servers_.waitIdle(limit); }

 private:
  struct Events : lsp::Handler {
    explicit Events(const Page& p) : page(p) {}
    void Exit(const std::string& key, const std::string& text) override;
    void Log(const std::string& key, const std::string& line) override;
    void Message(const std::string& key, const std::string& message) override;
    const Page& page;
  };

  const ConfigService& config_;
  RunService& runs_;
  Events events_;
  lsp::Manager servers_{events_};  // last: its servers end before what they report to
};

}  // namespace tv::app
