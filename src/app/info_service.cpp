// Bound operations of the system information and the declaration index.
#include <chrono>

#include "app/info_service.hpp"

namespace tv::app {
namespace {

// A partial index after this long beats none.
constexpr auto kImportIndexLimit = std::chrono::seconds(180);
// The most files the declaration index walks in one scan.
constexpr std::size_t kImportWalkLimit = 60000;

}  // namespace

void InfoService::bind(Catalogue& c) {
  c.add("SystemInfo", *this, &InfoService::SystemInfo);
  c.add("ImportIndex", *this, &InfoService::ImportIndex, {0});
  c.add("ImportFileDecls", *this, &InfoService::ImportFileDecls, {0});
}

// Read by SystemInfo on every call.
void InfoService::setWebViewVersion(std::string version) {
  webViewVersion_ = std::move(version);
}

sysinfo::Info InfoService::SystemInfo() const {
  return sysinfo::Get(webViewVersion_);
}

Result<std::vector<imports::Decl>> InfoService::ImportIndex(const std::vector<std::string>& roots) {
  imports::ScanResult scan = imports::Scan(root_.withTimeout(kImportIndexLimit), roots,
                                           config_.searchExclude(), kImportWalkLimit);
  // A time-out is not a failure: the declarations found so far are returned. Any other error
  // discards them and fails.
  if (!scan.status && !scan.status.error().is(Errc::timeout)) return fail(scan.status.error());
  return std::move(scan.decls);
}

std::vector<imports::Decl> InfoService::ImportFileDecls(const std::string& path) const {
  return imports::ReadFileDecls(path);
}

}  // namespace tv::app
