#pragma once
// The application object: it owns the long-lived components, answers the page's bound
// operations and follows the window's lifecycle (startup, beforeClose, shutdown).
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "app/shell_context.hpp"
#include "base/context.hpp"
#include "base/env_record.hpp"
#include "base/json.hpp"
#include "base/task_group.hpp"
#include "config/store.hpp"
#include "db/manager.hpp"
#include "db/store.hpp"
#include "fsops/fsops.hpp"
#include "git/ops.hpp"
#include "imports/decls.hpp"
#include "lsp/info.hpp"
#include "lsp/manager.hpp"
#include "runner/runner.hpp"
#include "search/generations.hpp"
#include "search/replace.hpp"
#include "search/run.hpp"
#include "sysinfo/sysinfo.hpp"
#include "term/manager.hpp"

namespace tv::app {

// What the page needs to know about the machine to name the host and offer only what can run.
struct HostFacts {
  std::string os;    // "windows" or "linux"
  bool wsl = false;  // wsl.exe can be started

  static constexpr auto jsonFields() {
    return std::tuple{json::field("os", &HostFacts::os), json::field("wsl", &HostFacts::wsl)};
  }
};

class App {
 public:
  App() = default;
  // The configuration store comes first: the entry point creates it before anything else.
  explicit App(std::unique_ptr<config::Store> store);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // ---- lifecycle hooks, called by the window shell ----
  void startup(ShellContext& ctx);
  // True keeps the window open: the page has unsaved work and Quit was not called.
  bool beforeClose(ShellContext& ctx);
  void shutdown(ShellContext& ctx);

  // Emits an event to the page through the shell context kept by startup.
  void emitEvent(std::string_view event, boost::json::array args);

  // ---- bound operations ----
  std::string Version() const;
  void SetDirty(bool dirty);
  void Quit();

  // ---- configuration: settings, workbench state, snippets ----
  Result<config::Settings> GetSettings();
  config::Settings GetDefaultSettings() const;
  Result<config::ConfigPaths> GetConfigPaths() const;
  Result<std::string> GetSnippets() const;
  // The stored state; the first call after openAtStart also makes that folder the active project.
  config::State GetState();
  Status SaveState(const config::State& state);
  // The folder named on the command line, opened as the active project by the page's start-up.
  Status openAtStart(const std::string& folder);
  // For components that read the settings or keep files in the configuration folder. Null
  // only for an App built without a store (tests of the lifecycle).
  config::Store* configStore() const { return store_.get(); }

  // ---- environments: WSL distributions and paths ----
  HostFacts HostInfo() const;
  Result<std::vector<std::string>> ListDistros();
  Result<std::string> WSLHome(const std::string& distro);
  std::string WSLPath(const std::string& distro, const std::string& linuxPath) const;
  Env EffectiveEnv(const std::string& path, const Env& env) const;

  // ---- workspace files: listings, text files, entries, dialogs, reveal ----
  Result<std::vector<fsops::Entry>> ListDir(const std::string& folder) const;
  Result<fsops::FileContent> ReadFile(const std::string& path) const;
  Result<std::int64_t> WriteFile(const std::string& path, const std::string& content,
                                 const std::string& eol, bool bom) const;
  std::int64_t ModTime(const std::string& path) const;
  Status CreateFile(const std::string& path) const;
  Status CreateDir(const std::string& path) const;
  Status Rename(const std::string& from, const std::string& to) const;
  Status Delete(const std::string& path) const;
  std::string JoinPath(const std::string& folder, const std::string& name) const;
  std::vector<std::string> ListFiles(const std::string& root) const;
  Status RevealInExplorer(const std::string& path) const;
  Result<std::string> OpenFolderDialog(const std::string& initialFolder) const;
  Result<std::string> OpenFileDialog(const std::string& initialFolder) const;
  Result<std::string> SaveAsDialog(const std::string& initialFolder,
                                   const std::string& suggestedName) const;

  // ---- search and replace ----
  Result<search::SearchResult> Search(const std::string& root, search::Query query);
  void CancelSearch();
  Result<search::ReplaceResult> ReplaceInFiles(const std::vector<std::string>& paths,
                                               const search::Query& query,
                                               const std::string& replacement);

  // ---- database client: stored connections, sessions, queries, row changes ----
  // Opens the connection store in the configuration folder, with its session manager.
  void openDatabase(const std::filesystem::path& configDir);
  Result<std::vector<db::Conn>> DBConnections();
  Result<db::Conn> DBSaveConnection(const db::Conn& conn, const std::string& password, bool keep);
  Status DBSetConnectionView(const std::string& id, const std::string& group,
                             const std::vector<std::string>& schemas);
  Status DBDeleteConnection(const std::string& id);
  Result<std::string> DBConsole(const std::string& id);
  std::string DBFileConnection(const std::string& path);
  Status DBSetFileConnection(const std::string& path, const std::string& id);
  Status DBTest(const db::Conn& conn, const std::string& password, bool useStored);
  Status DBConnect(const std::string& id);
  void DBDisconnect(const std::string& id);
  std::vector<std::string> DBConnected();
  Result<db::Schemas> DBSchemas(const std::string& id);
  Result<std::vector<db::Table>> DBTables(const std::string& id, const std::string& schema);
  Result<std::vector<db::Column>> DBColumns(const std::string& id, const std::string& schema,
                                            const std::string& table);
  Result<db::QueryResult> DBQuery(const std::string& id, const std::string& sql,
                                  std::int64_t limit);
  bool DBCancel(const std::string& id);
  Status DBApplyChanges(const std::string& id, const std::string& schema, const std::string& table,
                        const std::vector<db::RowChange>& changes);

  // ---- running and formatting: the streamed run, formatters, tool versions, terminal ----
  Status RunFile(const std::string& path, const std::string& language, const Env& env);
  Status RunCommand(const std::string& folder, const std::string& command, const Env& env);
  bool StopRun();
  Result<std::string> Format(const std::string& path, const std::string& language,
                             const std::string& text, const Env& env);
  Result<std::map<std::string, std::string>> DetectTools(const Env& env);
  Status OpenTerminal(const std::string& folder, const Env& env);

  // ---- integrated terminal and agents: pseudo-terminal sessions ----
  // Both return the environment the session runs in, for the page's label.
  Result<Env> TermStart(const std::string& id, const std::string& folder, const Env& env,
                        int columns, int rows);
  Result<Env> TermStartAgent(const std::string& id, const std::string& agent,
                             const std::string& folder, const Env& env, int columns, int rows);
  Status TermWrite(const std::string& id, const std::string& data);
  Status TermResize(const std::string& id, int columns, int rows);
  void TermClose(const std::string& id);
  void TermCloseAll();

  // ---- language servers ----
  Result<lsp::LspInfo> LspStart(const std::string& language, const std::string& root,
                                const Env& env, const std::string& clientId);
  Status LspSend(const std::string& key, const std::string& message);
  void LspStop(const std::string& key);
  void LspStopAll();
  Result<std::string> LspInstallCommand(const std::string& language, const std::string& root,
                                        const Env& env);
  Status LspInstall(const std::string& language, const std::string& root, const Env& env);

  // ---- system information and the declaration index ----
  sysinfo::Info SystemInfo() const;
  // The window shell's web view version, set once before the page can call (empty without one).
  void setWebViewVersion(std::string version);
  Result<std::vector<imports::Decl>> ImportIndex(const std::vector<std::string>& roots);
  std::vector<imports::Decl> ImportFileDecls(const std::string& path) const;

  // ---- git: status and operations of the repository that holds a folder ----
  // Null (no error) for a folder outside any repository.
  Result<std::optional<git::Status>> GitStatus(const std::string& folder);
  Result<std::string> GitShow(const std::string& folder, const std::string& revision,
                              const std::string& rel);
  Status GitStage(const std::string& folder, const std::vector<std::string>& paths);
  Status GitUnstage(const std::string& folder, const std::vector<std::string>& paths);
  Status GitDiscard(const std::string& folder, const std::vector<std::string>& paths);
  Result<std::string> GitCommit(const std::string& folder, const std::string& message, bool amend);
  Result<std::vector<git::Branch>> GitBranches(const std::string& folder);
  Status GitCheckout(const std::string& folder, const std::string& branch, bool remote);
  Status GitCreateBranch(const std::string& folder, const std::string& name);
  Result<std::vector<git::LogEntry>> GitLog(const std::string& folder, const std::string& rel,
                                            int max);
  Result<std::vector<git::File>> GitCommitFiles(const std::string& folder,
                                                const std::string& commit);
  Status GitInit(const std::string& folder);
  // "push", "pull" or "fetch" as the one streamed run (no time limit); returns once it started.
  Status GitRemote(const std::string& folder, const std::string& operation, bool publish);

 private:
  ShellContext* ctx_ = nullptr;  // written once by startup, before the page can call
  std::unique_ptr<config::Store> store_;
  // settings.json read afresh, with the one fallback every operation shares (Defaults() and the
  // error, also without a store).
  config::LoadedSettings loadSettings() const;
  // Running: the one streamed run, whose events go to the page as "run:event".
  void emitRun(const runner::Event& event);
  runner::Runner runner_;
  std::string webViewVersion_;
  // Ended at shutdown; every time-limited call derives its context from it.
  Context root_ = Context().withCancel();
  // Reapers of the programs started for the user (OpenTerminal); they end with root_.
  TaskGroup detached_;

  // Database client; the manager refers to the store, so it is declared after it.
  std::unique_ptr<db::Store> dbStore_;
  std::unique_ptr<db::Manager> dbManager_;

  // Search: the settings' exclusions (the defaults' while settings.json is unusable), and the
  // searches running, a newer generation cancelling the older.
  std::string searchExclude() const;
  search::Generations searches_;

  std::mutex startMu_;
  std::string startFolder_;  // consumed by the first GetState

  // Language servers and terminals report to the page through these adapters; the managers
  // come last so that they stop before anything they use is destroyed.
  struct LspEvents : lsp::Handler {
    explicit LspEvents(App& a) : app(a) {}
    void Exit(const std::string& key, const std::string& text) override;
    void Log(const std::string& key, const std::string& line) override;
    void Message(const std::string& key, const std::string& message) override;
    App& app;
  };
  struct TermEvents : term::Events {
    explicit TermEvents(App& a) : app(a) {}
    void Data(const std::string& id, std::string text) override;
    void Exit(const std::string& id, std::int64_t code) override;
    std::size_t unsentBytes() const override;
    App& app;
  };
  Result<Env> startSession(const std::string& id, const Env& env, const std::string& dir,
                           const std::string& line, int columns, int rows);

  std::mutex closeMu_;
  bool dirty_ = false;
  bool forceClose_ = false;

  LspEvents lspEvents_{*this};
  lsp::Manager servers_{lspEvents_};
  TermEvents termEvents_{*this};
  term::Manager terms_{termEvents_};
};

}  // namespace tv::app
