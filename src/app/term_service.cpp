// Bound operations of the integrated terminal: shells and AI agents in pseudo-terminal
// sessions, their input, size and end.
#include <algorithm>
#include <chrono>
#include <utility>

#include "app/agent_line.hpp"
#include "app/term_service.hpp"
#include "base/text.hpp"
#include "env/command.hpp"
#include "env/exec.hpp"
#include "env/wslpath.hpp"
#include "platform/environment.hpp"
#include "runner/expand.hpp"

namespace tv::app {
namespace {

// The user's home folder on the host, as the terminal's folder when none is given.
Result<std::string> hostHome() {
  // The variable follows the host OS; an empty value counts as undefined, so a session never
  // starts in an empty folder.
  const char* name = platform::kHostOs == platform::HostOs::windows ? "USERPROFILE" : "HOME";
  auto home = platform::getEnv(name);
  if (!home || home->empty()) return fail(std::string(name) + " is not defined");
  return *home;
}

}  // namespace

void TermService::bind(Catalogue& c) {
  c.add("TermStart", *this, &TermService::TermStart, {1});
  c.add("TermStartAgent", *this, &TermService::TermStartAgent, {2});
  c.add("TermWrite", *this, &TermService::TermWrite);
  c.add("TermResize", *this, &TermService::TermResize);
  c.add("TermAck", *this, &TermService::TermAck);
  c.add("TermClose", *this, &TermService::TermClose);
  c.add("TermCloseAll", *this, &TermService::TermCloseAll);
}

// Returns a shared copy found under the lock, so the caller can still use the stream after Exit
// has removed it from the map.
std::shared_ptr<OutputStream> TermService::Events::stream(const std::string& id) const {
  std::lock_guard lock(mu);
  auto it = streams.find(id);
  return it == streams.end() ? nullptr : it->second;
}

// The returned unit says how this output is measured for acknowledgement: bytes when the stream
// took it, UTF-16 units when it went out as a "term:data" event.
term::AckUnit TermService::Events::Data(const std::string& id, std::string text) {
  // A stream whose reader went falls back to events, for whoever still listens.
  if (auto s = stream(id); s && s->open() && s->write(std::move(text))) return term::AckUnit::bytes;
  boost::json::array args;
  args.push_back(json::encode(term::TermData{id, std::move(text)}));
  page.emit("term:data", std::move(args));
  return term::AckUnit::utf16;
}

// The larger of the page's event backlog and the stream's pending bytes, so output pauses when
// either side falls behind.
std::size_t TermService::Events::unsentBytes(const std::string& id) const {
  const auto s = stream(id);
  return std::max(page.unsentBytes(), s ? s->pending() : 0);
}

// The stream is taken out of the map under the lock but finished after it, so finish never runs
// while mu is held; the stream ends before the exit event is emitted.
void TermService::Events::Exit(const std::string& id, std::int64_t code) {
  std::shared_ptr<OutputStream> s;
  {
    std::lock_guard lock(mu);
    if (auto it = streams.find(id); it != streams.end()) {
      s = std::move(it->second);
      streams.erase(it);
    }
  }
  if (s) s->finish();
  boost::json::array args;
  args.push_back(json::encode(term::TermExit{id, code}));
  page.emit("term:exit", std::move(args));
}

// A given folder wins; otherwise a WSL environment starts in its distribution's home, asked of
// envs_, and any other in the host home.
Result<std::string> TermService::startFolder(const std::string& folder, const Env& effective) {
  if (!folder.empty()) return folder;
  return effective.isWSL() ? envs_.WSLHome(effective.distro) : hostHome();
}

// Returns `env` unchanged on success, as the environment label for the page; a failure of the
// manager's Start is passed on.
Result<Env> TermService::startSession(const std::string& id, const Env& env, const std::string& dir,
                                      const std::string& line, int columns, int rows) {
  if (auto started = terms_.Start(id, line, dir, columns, rows); !started)
    return fail(started.error());
  return env;
}

Result<Env> TermService::TermStart(const std::string& id, const std::string& folder, const Env& env,
                                   int columns, int rows) {
  const config::Settings settings = TV_TRY(config_.loadSettings().checked());
  const Env effective = folder.empty() ? env::effective("", env) : env::effective(folder, env);
  const std::string dir = TV_TRY(startFolder(folder, effective));
  const std::string tmpl =
      config::commandFor(settings.integratedTerminal, kindOf(effective)).value_or("");
  if (tmpl.empty()) {
    return fail("no integrated terminal configured for " + env::Label(effective) +
                " (settings.json → integratedTerminal)");
  }
  // A WSL line carries its folder itself (wsl.exe --cd).
  return startSession(id, effective, effective.isWSL() ? "" : dir,
                      runner::windowsLine(tmpl, effective, dir), columns, rows);
}

Result<Env> TermService::TermStartAgent(const std::string& id, const std::string& agent,
                                        const std::string& folder, const Env& env, int columns,
                                        int rows) {
  const config::Settings settings = TV_TRY(config_.loadSettings().checked());
  const Env effective = folder.empty() ? env::effective("", env) : env::effective(folder, env);
  const std::string kind = kindOf(effective);
  // The last entry of that name decides, even with an empty command for this kind.
  std::string command;
  for (const auto& a : settings.agents.value_or(std::vector<config::AgentSettings>{})) {
    if (a.name == agent) command = config::commandFor(a.command, kind).value_or("");
  }
  // Empty means either no agent of that name or a last match without a command for this kind.
  if (command.empty()) {
    return fail("no command configured for agent " + quote(agent) + " in " + env::Label(effective) +
                " (settings.json → agents)");
  }
  // The folder is resolved only after the command check, so a missing agent is reported even when
  // no home folder is defined.
  const std::string dir = TV_TRY(startFolder(folder, effective));
  // A WSL line carries its folder itself.
  return startSession(id, effective, effective.isWSL() ? "" : dir,
                      agentLine(effective, command, dir), columns, rows);
}

// Input, size, acknowledgement and closing go straight to the session manager by id.
Status TermService::TermWrite(const std::string& id, const std::string& data) {
  return terms_.Write(id, data);
}

Status TermService::TermResize(const std::string& id, int columns, int rows) {
  return terms_.Resize(id, columns, rows);
}

// `units` are counted in the unit that Data returned for that output.
Status TermService::TermAck(const std::string& id, std::int64_t units) {
  return terms_.Ack(id, units);
}

void TermService::TermClose(const std::string& id) {
  terms_.Close(id);
}

void TermService::TermCloseAll() {
  terms_.CloseAll();
}

void TermService::attachStream(const std::string& id, std::shared_ptr<OutputStream> stream) {
  std::shared_ptr<OutputStream> before;
  {
    std::lock_guard lock(events_.mu);
    // Streams of sessions that never started, or whose page went, are let go here.
    std::erase_if(events_.streams, [](const auto& e) { return !e.second->open(); });
    // A second stream for the same id replaces the first, which is finished outside the lock as in
    // Exit.
    auto& slot = events_.streams[id];
    before = std::exchange(slot, std::move(stream));
  }
  if (before) before->finish();
}

}  // namespace tv::app
