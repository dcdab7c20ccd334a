// The record on Windows, from the registry, the kernel's memory and uptime figures, the
// process's working set, the drives and the web view runtime's loader.
#include <thread>

#include "platform/account.hpp"
#include "platform/windows_facts.hpp"
#include "sysinfo/sysinfo.hpp"

namespace tv::sysinfo {
namespace {

namespace win = platform::win;

std::optional<WindowsVersionKey> versionKey() {
  auto values = win::readMachineKey(R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)",
                                    {"ProductName", "DisplayVersion", "CurrentBuild", "UBR"});
  if (!values) return std::nullopt;
  auto text = [&](std::string_view name) {
    auto it = values->strings.find(name);
    return it == values->strings.end() ? std::string() : it->second;
  };
  auto ubr = values->numbers.find("UBR");
  return WindowsVersionKey{text("ProductName"), text("DisplayVersion"), text("CurrentBuild"),
                           ubr == values->numbers.end() ? 0 : ubr->second};
}

std::string cpuName() {
  auto values = win::readMachineKey(R"(HARDWARE\DESCRIPTION\System\CentralProcessor\0)",
                                    {"ProcessorNameString"});
  if (!values) return {};
  auto it = values->strings.find("ProcessorNameString");
  return it == values->strings.end() ? std::string() : collapseSpaces(it->second);
}

}  // namespace

Info Get(std::string_view webViewVersion) {
  Info info;
  info.arch = buildArch();
  info.cores = static_cast<int>(std::thread::hardware_concurrency());
  info.runtimeVersion = runtimeVersion();
  info.host = win::computerName();
  info.user = platform::accountName();

  const OsName os = osName(versionKey());
  info.os = os.name;
  info.osVersion = os.version;
  info.cpu = cpuName();
  if (const auto memory = win::physicalMemory()) {
    info.memTotal = memory->total;
    info.memFree = memory->available;
  }
  info.uptimeSec = win::uptimeSeconds();
  info.processMem = win::processWorkingSet();
  // A window shell that knows its web view says so; otherwise ask the runtime's loader.
  info.webView2 = webViewVersion.empty() ? win::webView2Version() : std::string(webViewVersion);
  for (win::Drive& d : win::drives())
    info.disks.push_back({std::move(d.root), std::move(d.label), std::move(d.fs), std::move(d.kind),
                          d.total, d.free});
  return info;
}

}  // namespace tv::sysinfo
