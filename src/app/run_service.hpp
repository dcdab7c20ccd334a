#pragma once
// Running and formatting: the one streamed run (the current file, a typed command, and the
// installs and git remote operations of other services), formatters, tool versions and the
// external terminal.
#include <map>
#include <string>

#include "app/catalogue.hpp"
#include "app/config_service.hpp"
#include "app/page.hpp"
#include "base/context.hpp"
#include "base/env_record.hpp"
#include "runner/runner.hpp"

namespace tv::app {

class RunService {
 public:
  RunService(const Context& root, const ConfigService& config, const Page& page)
      : root_(root), config_(config), page_(page) {}

  void bind(Catalogue& c);

  Status RunFile(const std::string& path, const std::string& language, const Env& env);
  Status RunCommand(const std::string& folder, const std::string& command, const Env& env);
  bool StopRun();
  Result<std::string> Format(const std::string& path, const std::string& language,
                             const std::string& text, const Env& env);
  Result<std::map<std::string, std::string>> DetectTools(const Env& env);
  Status OpenTerminal(const std::string& folder, const Env& env);

  // Runs `line` as the one streamed run, in place of the one in progress; its events reach the
  // page as "run:event".
  Status stream(const Env& env, const std::string& dir, const std::string& line);
  // Stops the run and refuses later ones: the application is shutting down.
  void close() { runner_.Close(); }

 private:
  const Context& root_;
  const ConfigService& config_;
  const Page& page_;
  runner::Runner runner_;
};

}  // namespace tv::app
