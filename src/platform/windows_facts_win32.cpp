/*
 * Reads the facts that windows_facts.hpp declares through Win32 calls; any failure yields nothing,
 * zero or an empty string. Key and Library own a registry key and a loaded module and release them
 * when they leave scope, so early returns free them too. readMachineKey opens one key, then
 * readValue files each named value into strings or numbers by its registry type. drives walks the
 * letter bitmask and keeps drives that kindOf names and whose space can be read.
 */
#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <psapi.h>

#include <array>
#include <cstring>

#include "platform/win_text.hpp"
#include "platform/windows_facts.hpp"

namespace tv::platform::win {
namespace {

// Closes its key unconditionally, so it is made only after a successful open; copying is deleted
// so the key is closed once.
class Key {
 public:
  explicit Key(HKEY key) : key_(key) {}
  ~Key() { ::RegCloseKey(key_); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

class Library {
 public:
  // A null handle from a failed load may be wrapped; the destructor then does nothing.
  explicit Library(HMODULE lib) : lib_(lib) {}
  ~Library() {
    if (lib_) ::FreeLibrary(lib_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  HMODULE get() const { return lib_; }

 private:
  HMODULE lib_;
};

void readValue(HKEY key, std::string_view name, RegistryValues& out) {
  const std::wstring wname = widen(name);
  DWORD type = 0, size = 0;
  // The first query only learns the type and the size in bytes. The second reads into a buffer of
  // that size and sets size to the bytes written, hence the resize.
  if (::RegQueryValueExW(key, wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return;
  std::string buffer(size, '\0');
  if (::RegQueryValueExW(key, wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS)
    return;
  buffer.resize(size);
  // Text arrives as UTF-16 bytes and usually carries its terminator. For example, "10" stored as 6
  // bytes gives 3 wide characters, and dropping the trailing nulls leaves "10".
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::wstring text(buffer.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), buffer.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
      text.pop_back();
    out.strings.emplace(std::string(name), narrow(text));
  } else if (type == REG_DWORD && buffer.size() >= sizeof(DWORD)) {
    DWORD v = 0;
    std::memcpy(&v, buffer.data(), sizeof v);
    out.numbers.emplace(std::string(name), v);
  } else if (type == REG_QWORD && buffer.size() >= sizeof(std::uint64_t)) {
    std::uint64_t v = 0;
    std::memcpy(&v, buffer.data(), sizeof v);
    out.numbers.emplace(std::string(name), v);
  }
}

// nullptr means the drive is not listed.
const char* kindOf(UINT driveType) {
  switch (driveType) {
    case DRIVE_FIXED:
      return "fixed";
    case DRIVE_REMOVABLE:
      return "removable";
    case DRIVE_REMOTE:
      return "network";
    case DRIVE_RAMDISK:
      return "ram";
    default:
      return nullptr;  // unknown, no root folder, optical
  }
}

}  // namespace

std::optional<RegistryValues> readMachineKey(std::string_view subkey,
                                             std::initializer_list<std::string_view> names) {
  HKEY raw = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, widen(subkey).c_str(), 0, KEY_QUERY_VALUE, &raw) !=
      ERROR_SUCCESS)
    return std::nullopt;
  const Key key(raw);
  RegistryValues out;
  for (std::string_view name : names)
    readValue(key.get(), name, out);
  return out;
}

std::optional<Memory> physicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return std::nullopt;
  return Memory{status.ullTotalPhys, status.ullAvailPhys};
}

std::int64_t uptimeSeconds() {
  // Milliseconds are truncated: 90500 becomes 90.
  return static_cast<std::int64_t>(::GetTickCount64() / 1000);
}

std::uint64_t processWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}

std::string computerName() {
  DWORD size = 0;
  ::GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!::GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &size)) return {};
  name.resize(size);
  return narrow(name);
}

std::vector<Drive> drives() {
  std::vector<Drive> out;
  const DWORD mask = ::GetLogicalDrives();
  // Bit i stands for letter 'A' + i; a mask of 4 means only C:.
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (DWORD{1} << i))) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
    const char* kind = kindOf(::GetDriveTypeW(root));
    if (!kind) continue;
    ULARGE_INTEGER freeToCaller{}, total{};
    // An empty card reader slot has no space to read and is not listed.
    if (!::GetDiskFreeSpaceExW(root, &freeToCaller, &total, nullptr)) continue;
    Drive d{narrow(root), "", "", kind, total.QuadPart, freeToCaller.QuadPart};
    // If the volume information cannot be read, the drive is still listed, with an empty label and
    // file system.
    std::array<wchar_t, MAX_PATH + 1> label{}, fs{};
    if (::GetVolumeInformationW(root, label.data(), static_cast<DWORD>(label.size()), nullptr,
                                nullptr, nullptr, fs.data(), static_cast<DWORD>(fs.size()))) {
      d.label = narrow(label.data());
      d.fs = narrow(fs.data());
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::string webView2Version() {
  // The loader ships beside the program; never search the current folder for it.
  const Library loader(
      ::LoadLibraryExW(L"WebView2Loader.dll", nullptr,
                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!loader.get()) return {};
  using VersionFn = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
  // The cast goes through void* to turn the generic procedure address into the function's own
  // type.
  const auto fn = reinterpret_cast<VersionFn>(reinterpret_cast<void*>(
      ::GetProcAddress(loader.get(), "GetAvailableCoreWebView2BrowserVersionString")));
  if (!fn) return {};
  LPWSTR version = nullptr;
  // The loader allocates the string; it is freed with CoTaskMemFree once it has been converted.
  if (FAILED(fn(nullptr, &version)) || !version) return {};
  std::string out = narrow(version);
  ::CoTaskMemFree(version);
  return out;
}

}  // namespace tv::platform::win
#endif  // _WIN32
