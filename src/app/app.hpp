#pragma once
// The application object: one service per area, each owning its state and binding its own
// operations; the application itself answers the core operations and follows the window's
// lifecycle (startup, beforeClose, shutdown).
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "app/catalogue.hpp"
#include "app/config_service.hpp"
#include "app/db_service.hpp"
#include "app/env_service.hpp"
#include "app/files_service.hpp"
#include "app/git_service.hpp"
#include "app/info_service.hpp"
#include "app/lsp_service.hpp"
#include "app/page.hpp"
#include "app/run_service.hpp"
#include "app/search_service.hpp"
#include "app/shell_context.hpp"
#include "app/term_service.hpp"
#include "base/context.hpp"

namespace tv::app {

class App {
 public:
  App() : App(nullptr) {}
  // The configuration store comes first: the entry point creates it before anything else.
  explicit App(std::unique_ptr<config::Store> store);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // ---- lifecycle hooks, called by the window shell ----
  void startup(ShellContext& ctx);
  // True keeps the window open: the page has unsaved work and Quit was not called.
  bool beforeClose(ShellContext& ctx);
  // Stops the services in order: runs, language servers, terminals, database sessions.
  void shutdown(ShellContext& ctx);

  // Adds the core operations and every service's.
  void bind(Catalogue& c);

  // ---- core operations ----
  std::string Version() const;
  void SetDirty(bool dirty);
  void Quit();

  // ---- the services ----
  ConfigService& config() { return config_; }
  EnvService& envs() { return envs_; }
  FilesService& files() { return files_; }
  SearchService& search() { return search_; }
  InfoService& info() { return info_; }
  DbService& db() { return db_; }
  RunService& runs() { return runs_; }
  GitService& git() { return git_; }
  LspService& lsp() { return lsp_; }
  TermService& terms() { return terms_; }

 private:
  Page page_;
  // Ended at shutdown; every time-limited call derives its context from it.
  Context root_ = Context().withCancel();

  std::mutex closeMu_;
  bool dirty_ = false;
  bool forceClose_ = false;

  // Each service after those it uses; they are destroyed in the reverse order, so terminals,
  // language servers and runs end before anything they report through.
  ConfigService config_;
  EnvService envs_{root_};
  FilesService files_{root_, config_, page_};
  SearchService search_{root_, config_};
  InfoService info_{root_, config_};
  DbService db_;
  RunService runs_{root_, config_, page_};
  GitService git_{root_, runs_};
  LspService lsp_{config_, page_, runs_};
  TermService terms_{envs_, config_, page_};
};

}  // namespace tv::app
