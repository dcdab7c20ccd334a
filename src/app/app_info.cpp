// Bound operations of the system information and the declaration index.
#include <chrono>

#include "app/app.hpp"

namespace tv::app {
namespace {

// A partial index after this long beats none.
constexpr auto kImportIndexLimit = std::chrono::seconds(180);
constexpr std::size_t kImportWalkLimit = 60000;

}  // namespace

void App::setWebViewVersion(std::string version) {
  webViewVersion_ = std::move(version);
}

sysinfo::Info App::SystemInfo() const {
  return sysinfo::Get(webViewVersion_);
}

Result<std::vector<imports::Decl>> App::ImportIndex(const std::vector<std::string>& roots) {
  imports::ScanResult scan =
      imports::Scan(root_.withTimeout(kImportIndexLimit), roots, searchExclude(), kImportWalkLimit);
  if (!scan.status && !scan.status.error().is(Errc::timeout)) return fail(scan.status.error());
  return std::move(scan.decls);
}

std::vector<imports::Decl> App::ImportFileDecls(const std::string& path) const {
  return imports::ReadFileDecls(path);
}

}  // namespace tv::app
