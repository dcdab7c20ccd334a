#pragma once
// System information and the declaration index.
#include <string>
#include <vector>

#include "app/catalogue.hpp"
#include "app/config_service.hpp"
#include "base/context.hpp"
#include "imports/decls.hpp"
#include "sysinfo/sysinfo.hpp"

namespace tv::app {

class InfoService {
 public:
  InfoService(const Context& root, const ConfigService& config) : root_(root), config_(config) {}

  void bind(Catalogue& c);

  sysinfo::Info SystemInfo() const;
  // The window shell's web view version, set once before the page can call (empty without one).
  void setWebViewVersion(std::string version);
  Result<std::vector<imports::Decl>> ImportIndex(const std::vector<std::string>& roots);
  std::vector<imports::Decl> ImportFileDecls(const std::string& path) const;

 private:
  const Context& root_;
  const ConfigService& config_;
  std::string webViewVersion_;
};

}  // namespace tv::app
