// The pseudo console: a console the program draws into while this process reads the character
// stream it produces (with the virtual-terminal sequences the page's emulator understands).
#ifdef _WIN32
// The pseudo console arrived with Windows 10 1809.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0A00
#undef _WIN32_WINNT
// Raised to Windows 10 so that windows.h declares the pseudo console calls; a lower setting from
// the build is replaced, a higher one is kept.
#define _WIN32_WINNT 0x0A00
#endif
#if !defined(NTDDI_VERSION) || NTDDI_VERSION < 0x0A000006
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000006
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/job_win32.hpp"
#include "platform/pty.hpp"
#include "platform/win_error.hpp"

namespace tv::platform {
namespace {

// HRESULT_CODE keeps the low 16 bits, which for an HRESULT built from a Windows error code give
// back that code, so these failures read like the other calls' errors.
Error hresultError(HRESULT hr) {
  return windowsError(static_cast<DWORD>(HRESULT_CODE(hr)));
}

// Owns one handle and closes it on destruction or reset; both null and INVALID_HANDLE_VALUE count
// as empty. release hands the handle on without closing it.
struct Handle {
  HANDLE h = nullptr;
  Handle() = default;
  explicit Handle(HANDLE v) : h(v) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  void reset() {
    if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    h = nullptr;
  }
  HANDLE release() { return std::exchange(h, nullptr); }
};

// The attribute list that hands the console to the new process; released on every path.
struct AttributeList {
  // start sizes this buffer with a first InitializeProcThreadAttributeList call; list is set only
  // after initialisation succeeds, so the destructor deletes only an initialised list.
  std::vector<unsigned char> storage;
  LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
  ~AttributeList() {
    if (list) ::DeleteProcThreadAttributeList(list);
  }
};

// Casts without checks: sizes from terminalSize stay within 32767, which a SHORT holds.
COORD coordOf(TerminalSize size) {
  return COORD{static_cast<SHORT>(size.columns), static_cast<SHORT>(size.rows)};
}

// This process's environment with NAME=value entries applied, as a Unicode block.
std::wstring environmentBlock(const std::vector<std::string>& extra) {
  std::vector<std::wstring> entries;
  wchar_t* env = ::GetEnvironmentStringsW();
  for (const wchar_t* p = env; p && *p; p += std::wcslen(p) + 1)
    entries.emplace_back(p);
  if (env) ::FreeEnvironmentStringsW(env);
  for (const auto& e : extra) {
    const std::wstring entry = widen(e);
    // The name keeps its '=' so that "TV_A=" matches "TV_A=..." but not "TV_AB=...".
    const std::wstring name = entry.substr(0, entry.find(L'=') + 1);
    // Entries of the same name, compared without case as Windows names are, are dropped first, so
    // for TV_A=first then TV_A=second only the last one stays.
    std::erase_if(entries, [&](const std::wstring& have) {
      return have.size() >= name.size() &&
             ::CompareStringOrdinal(have.data(), static_cast<int>(name.size()), name.data(),
                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    });
    entries.push_back(entry);
  }
  // Each entry ends in a NUL and one more NUL ends the block, the layout
  // CREATE_UNICODE_ENVIRONMENT expects.
  std::wstring block;
  for (const auto& e : entries)
    block += e + L'\0';
  block += L'\0';
  return block;
}

}  // namespace

// Holds the console, the process and this side's two pipe ends; closeOnce lets kill, closeConsole
// and the destructor each ask for the console to close while it is closed only once.
struct PseudoTerminal::Impl {
  HPCON console = nullptr;
  Handle process;
  Handle in;   // writes reach the console as keyboard input ("pty-in")
  Handle out;  // the console's output stream ("pty-out")
  std::once_flag closeOnce;

  void closeConsoleOnce() {
    std::call_once(closeOnce, [this] {
      if (console) ::ClosePseudoConsole(console);
    });
  }

  // A program still running is terminated before the console closes; the Handle members then close
  // the process and both pipe ends.
  ~Impl() {
    if (process.h && ::WaitForSingleObject(process.h, 0) == WAIT_TIMEOUT)
      ::TerminateProcess(process.h, 1);
    closeConsoleOnce();
  }
};

PseudoTerminal::PseudoTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PseudoTerminal::PseudoTerminal(PseudoTerminal&&) noexcept = default;
PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&&) noexcept = default;
PseudoTerminal::~PseudoTerminal() = default;

Result<PseudoTerminal> PseudoTerminal::start(const ProcessSpec& launch, TerminalSize size) {
  auto impl = std::make_unique<Impl>();
  // These are the console's ends of the two pipes; this side keeps the other ends, in for writing
  // and out for reading.
  Handle inRead, outWrite;
  {
    HANDLE r = nullptr, w = nullptr;
    if (!::CreatePipe(&r, &w, nullptr, 0)) return fail(lastWindowsError());
    inRead.h = r;
    impl->in.h = w;
    if (!::CreatePipe(&r, &w, nullptr, 0)) return fail(lastWindowsError());
    impl->out.h = r;
    outWrite.h = w;
  }
  const HRESULT hr = ::CreatePseudoConsole(coordOf(size), inRead.h, outWrite.h, 0, &impl->console);
  // The console holds its own copies of these two ends.
  inRead.reset();
  outWrite.reset();
  if (FAILED(hr)) {
    // Cleared so that the destructor does not try to close a console that was never made.
    impl->console = nullptr;
    return fail(hresultError(hr));
  }

  AttributeList attrs;
  SIZE_T bytes = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
  attrs.storage.resize(bytes);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrs.storage.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &bytes)) return fail(lastWindowsError());
  attrs.list = list;
  // The console handle itself is the attribute value, passed with the size of an HPCON.
  if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, impl->console,
                                   sizeof(HPCON), nullptr, nullptr))
    return fail(lastWindowsError());

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(STARTUPINFOEXW);
  // Standard handles are requested but left null, so the child does not take this process's own
  // streams and talks only to the pseudo console.
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.lpAttributeList = list;

  // Only commandLine is used, not program and args; CreateProcessW may write into this buffer,
  // hence a mutable wstring.
  std::wstring commandLine = widen(launch.commandLine);
  const std::wstring dir = widen(launch.dir);
  std::wstring environment;
  // Without extra variables the block stays empty and a null environment is passed, so the child
  // inherits this process's environment.
  if (!launch.env.empty()) environment = environmentBlock(launch.env);
  PROCESS_INFORMATION pi{};
  // Suspended until it is in the job that ends it with us.
  if (!::CreateProcessW(
          nullptr, commandLine.data(), nullptr, nullptr, FALSE,
          EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED,
          environment.empty() ? nullptr : environment.data(), dir.empty() ? nullptr : dir.c_str(),
          &si.StartupInfo, &pi))
    return fail(lastWindowsError());  // the Impl's destructor closes the console and both pipe ends
  impl->process.h = pi.hProcess;
  const Status inJob = startInJob(pi.hProcess, pi.hThread);
  ::CloseHandle(pi.hThread);
  // The process handle is already in impl, so on this failure the destructor terminates the
  // suspended process.
  if (!inJob) return fail(inJob.error());
  return PseudoTerminal(std::move(impl));
}

Result<std::size_t> PseudoTerminal::read(std::span<char> buffer, std::chrono::milliseconds wait) {
  // Anonymous pipes cannot be waited on with a limit; peek until something is there.
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    DWORD available = 0;
    // ERROR_BROKEN_PIPE means every writer of pty-out is gone, and is reported as the end of
    // output, 0.
    if (!::PeekNamedPipe(impl_->out.h, nullptr, 0, nullptr, &available, nullptr)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_BROKEN_PIPE) return 0;
      return fail(windowsError(err));
    }
    if (available > 0) {
      DWORD got = 0;
      // Reads no more than is available so ReadFile returns at once; a 100-byte buffer with 4000
      // bytes waiting takes 100.
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), available));
      if (!::ReadFile(impl_->out.h, buffer.data(), want, &got, nullptr)) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_BROKEN_PIPE) return 0;
        return fail(windowsError(err));
      }
      return got;
    }
    // The deadline is checked only after a peek, so a zero wait still looks once.
    if (std::chrono::steady_clock::now() >= until) return fail("no output yet", Errc::timeout);
    ::Sleep(1);
  }
}

Status PseudoTerminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    // Chunks of at most 1 MiB keep the length within a DWORD; after a partial write the loop goes
    // on from the first byte not written.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!::WriteFile(impl_->in.h, bytes.data(), chunk, &wrote, nullptr))
      return fail(lastWindowsError());
    bytes.remove_prefix(wrote);
  }
  return {};
}

Status PseudoTerminal::resize(TerminalSize size) {
  const HRESULT hr = ::ResizePseudoConsole(impl_->console, coordOf(size));
  if (FAILED(hr)) return fail(hresultError(hr));
  return {};
}

void PseudoTerminal::kill() {
  // Closing the console first ends its output stream, so a reader blocked on pty-out sees the
  // output end; the process is then terminated with exit code 1.
  impl_->closeConsoleOnce();
  ::TerminateProcess(impl_->process.h, 1);
}

Result<std::int64_t> PseudoTerminal::wait() {
  // Returns the exit code as reported, with no signal mapping; a program ended by kill reports 1.
  if (::WaitForSingleObject(impl_->process.h, INFINITE) == WAIT_FAILED)
    return fail(lastWindowsError());
  DWORD code = 0;
  if (!::GetExitCodeProcess(impl_->process.h, &code)) return fail(lastWindowsError());
  return static_cast<std::int64_t>(code);
}

void PseudoTerminal::closeConsole() {
  impl_->closeConsoleOnce();
}

}  // namespace tv::platform
#endif
