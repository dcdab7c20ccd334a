#pragma once
// Facts about the Windows machine for the about box: registry values, memory, uptime, the
// process's memory, drives and the web view runtime. Windows only; every call is best effort
// and never fails, what cannot be read stays empty or zero.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::platform::win {

// Values of a key under HKEY_LOCAL_MACHINE, read by name: text values in `strings`, 32- and
// 64-bit numbers in `numbers`; a missing value is in neither.
struct RegistryValues {
  std::map<std::string, std::string, std::less<>> strings;
  std::map<std::string, std::uint64_t, std::less<>> numbers;
};
// Nothing when the key cannot be opened for reading.
std::optional<RegistryValues> readMachineKey(std::string_view subkey,
                                             std::initializer_list<std::string_view> names);

struct Memory {
  std::uint64_t total = 0;      // physical memory in bytes
  std::uint64_t available = 0;  // available physical memory in bytes
};
std::optional<Memory> physicalMemory();

// Whole seconds since Windows started.
std::int64_t uptimeSeconds();
// The working set of this process in bytes.
std::uint64_t processWorkingSet();
// The computer's DNS host name.
std::string computerName();

struct Drive {
  std::string root;  // C:\ .
  std::string label;
  std::string fs;
  std::string kind;  // "fixed", "removable", "network" or "ram"
  std::uint64_t total = 0;
  std::uint64_t free = 0;  // available to the current user
};
// Drives A: to Z: of those four kinds whose space can be read; optical and unknown drives are
// not listed.
std::vector<Drive> drives();

// The installed WebView2 runtime's version as its loader reports it; empty when unknown.
std::string webView2Version();

}  // namespace tv::platform::win
