// Child processes on Windows: hidden, without a console window, with only their three
// standard handles inherited, and killed with their whole tree by taskkill.
#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <thread>

#include "base/text.hpp"
#include "platform/job_win32.hpp"
#include "platform/process.hpp"
#include "platform/win_error.hpp"
#include "platform/win_text.hpp"
#include "platform/windows_args.hpp"

namespace tv::platform {
namespace {

// Pipe keeps a HANDLE in an intptr_t, where -1 marks a closed pipe; these two casts move a value
// between the forms.
HANDLE asHandle(std::intptr_t native) {
  return reinterpret_cast<HANDLE>(native);
}
std::intptr_t asNative(HANDLE h) {
  return reinterpret_cast<std::intptr_t>(h);
}

// An owned handle for the spawning code.
class Handle {
 public:
  Handle() = default;
  // CreateFileW reports failure as INVALID_HANDLE_VALUE and other calls report it as null; both
  // become null here, so get() and reset() need to test one value only.
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  // Hands ownership to the caller; this Handle then closes nothing.
  HANDLE release() { return std::exchange(h_, nullptr); }
  void reset() {
    if (h_) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// True only for a path that exists and is not a folder; a missing path gives false.
bool isFile(const std::wstring& path) {
  DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Lowers each wchar_t on its own; used to compare PATHEXT extensions and environment names without
// regard to case.
std::wstring lower(std::wstring s) {
  for (auto& c : s)
    c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

std::wstring environmentValue(const wchar_t* name) {
  // The first call returns the size including the terminator and 0 when the variable is unset; the
  // second returns the length without it, so the resize drops the trailing null.
  DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring v(n, L'\0');
  n = ::GetEnvironmentVariableW(name, v.data(), n);
  v.resize(n);
  return v;
}

// Splits on ';', strips one pair of surrounding quotes and drops empty items: `C:\a;;"C:\b c"`
// gives `C:\a` and `C:\b c`.
std::vector<std::wstring> splitList(std::wstring_view list) {
  std::vector<std::wstring> out;
  while (!list.empty()) {
    auto semi = list.find(L';');
    std::wstring item(list.substr(0, semi));
    list = semi == std::wstring_view::npos ? std::wstring_view() : list.substr(semi + 1);
    if (item.size() >= 2 && item.front() == L'"' && item.back() == L'"')
      item = item.substr(1, item.size() - 2);
    if (!item.empty()) out.push_back(std::move(item));
  }
  return out;
}

// Accepts `C:\...` and paths starting with two separators; `C:bin`, `\bin` and `bin` depend on the
// current drive or folder and are rejected.
bool isAbsoluteDir(std::wstring_view d) {
  auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (d.size() >= 3 && d[1] == L':' && sep(d[2])) return true;
  return d.size() >= 2 && sep(d[0]) && sep(d[1]);
}

// The file for `base` as Windows would run it: as written when it already carries an
// executable extension, else with each extension of PATHEXT in turn.
std::optional<std::wstring> withExtension(const std::wstring& base) {
  std::wstring exts = environmentValue(L"PATHEXT");
  // The list used when PATHEXT is unset or empty.
  if (exts.empty()) exts = L".COM;.EXE;.BAT;.CMD";
  const std::wstring lowBase = lower(base);
  // A name that already ends in a listed extension, compared in lower case, is taken as written if
  // it exists: `git.EXE` matches `.exe`; the size check needs something before the extension.
  for (const auto& e : splitList(lower(exts))) {
    if (lowBase.size() > e.size() && lowBase.ends_with(e) && isFile(base)) return base;
  }
  // Otherwise each extension is appended in PATHEXT's order with its own case, so `git` tries
  // `git.COM` before `git.EXE`.
  for (const auto& e : splitList(exts)) {
    if (isFile(base + e)) return base + e;
  }
  return std::nullopt;
}

// Gives the full path of a program in the system folder, so taskkill is never found through PATH.
std::wstring systemProgram(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
  return std::wstring(dir, n) + L"\\" + name;
}

// This process's environment with the extra entries applied (names compare without regard to
// case) and the setting that keeps a child's own program lookups out of its current folder.
std::wstring environmentBlock(const std::vector<std::string>& extra) {
  std::vector<std::wstring> entries;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    // The block is a run of null-terminated strings ended by an empty one; each step skips one
    // string and its terminator.
    for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1)
      entries.emplace_back(p);
    ::FreeEnvironmentStringsW(block);
  }
  auto nameOf = [](const std::wstring& e) {
    // Entries such as `=C:=C:\x` start with '=', so the search for the separator starts after it:
    // the name is `=c:`, not empty.
    return lower(e.substr(0, e.find(L'=', e.empty() || e[0] != L'=' ? 0 : 1)));
  };
  std::vector<std::wstring> add;
  for (const auto& e : extra)
    add.push_back(widen(e));
  // Added last, so it replaces any value from this process's environment or from the caller.
  add.push_back(L"NoDefaultCurrentDirectoryInExePath=1");
  for (auto& e : add) {
    const auto name = nameOf(e);
    // Every earlier entry with the same name, in any case, is removed, so `A=1` then `a=2` leaves
    // only `a=2`.
    std::erase_if(entries, [&](const std::wstring& have) { return nameOf(have) == name; });
    entries.push_back(std::move(e));
  }
  std::wstring out;
  for (const auto& e : entries) {
    out += e;
    out += L'\0';
  }
  // The extra null ends the block after the last entry's own terminator.
  out += L'\0';
  return out;
}

// Runs `taskkill /T /F /PID pid`, hidden; false when it could not run or reported failure.
bool taskkillTree(DWORD pid) {
  std::wstring exe = systemProgram(L"taskkill.exe");
  std::wstring line = L"taskkill.exe /T /F /PID " + std::to_wstring(pid);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  // FALSE lets taskkill inherit no handles; CREATE_NO_WINDOW keeps a console from appearing.
  if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &si, &pi))
    return false;
  Handle process(pi.hProcess), thread(pi.hThread);
  ::WaitForSingleObject(process.get(), INFINITE);
  // Starts at 1 so that a failed GetExitCodeProcess counts as failure; taskkill reports success as
  // exit code 0.
  DWORD code = 1;
  return ::GetExitCodeProcess(process.get(), &code) && code == 0;
}

}  // namespace

std::string ExitStatus::text() const {
  // Windows exit codes are unsigned 32-bit values: 0xC0000005 prints as 3221225477 rather than a
  // negative number, and -1 as 4294967295.
  return "exit status " + std::to_string(static_cast<std::uint32_t>(code));
}

// ---- Pipe ---------------------------------------------------------------------------------

Pipe& Pipe::operator=(Pipe&& o) noexcept {
  if (this != &o) {
    close();
    native_ = std::exchange(o.native_, -1);
  }
  return *this;
}

void Pipe::close() {
  if (native_ != -1) ::CloseHandle(asHandle(native_));
  native_ = -1;
}

Result<std::size_t> Pipe::read(std::span<char> buffer) {
  if (!isOpen()) return fail("read from a closed pipe");
  DWORD got = 0;
  // Requests at most 1 GiB so the size fits a DWORD; a larger buffer just gets a shorter read.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1 << 30));
  if (::ReadFile(asHandle(native_), buffer.data(), want, &got, nullptr)) return got;
  const DWORD err = ::GetLastError();
  // The writer has closed its end: reported as end of stream, 0 bytes, like the POSIX read.
  if (err == ERROR_BROKEN_PIPE) return 0;
  return fail(windowsError(err).wrap("read"));
}

Status Pipe::write(std::string_view bytes) {
  if (!isOpen()) return fail("write to a closed pipe");
  while (!bytes.empty()) {
    DWORD put = 0;
    // Writes in pieces of at most 1 GiB and drops whatever WriteFile reports as written until
    // nothing is left.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    if (!::WriteFile(asHandle(native_), bytes.data(), want, &put, nullptr))
      return fail(lastWindowsError().wrap("write"));
    bytes.remove_prefix(put);
  }
  return {};
}

// ---- Process ------------------------------------------------------------------------------

struct Process::Impl {
  // Null once startDetached has let go of it; ~Impl then does nothing to the child.
  Handle process;
  DWORD pid = 0;
  Pipe in, out, err;

  mutable std::mutex mu;
  // Set by the first wait() that takes the lock; later calls return it unchanged. Guarded by mu.
  std::optional<ExitStatus> status;
  std::optional<Error> interrupted;
  std::thread killer;  // the tree kill started by the context: taskkill takes a while

  // Cleared first in ~Impl, before the killer thread is joined and the process handle closed.
  Context::Registration onCancel;

  // The tree kill; if taskkill cannot do it, at least the direct child ends.
  void killTree() {
    // TerminateProcess gives the child exit code 1.
    if (!taskkillTree(pid)) ::TerminateProcess(process.get(), 1);
  }

  ~Impl() {
    onCancel = {};
    if (killer.joinable()) killer.join();
    if (!process.get() || status) return;
    // A zero timeout only tests whether the child has ended; a child still running is killed with
    // its tree and waited for before the handle closes.
    if (::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
      killTree();
      ::WaitForSingleObject(process.get(), INFINITE);
    }
  }
};

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;
Process::~Process() = default;

long Process::pid() const {
  return static_cast<long>(impl_->pid);
}
Pipe& Process::input() {
  return impl_->in;
}
Pipe& Process::output() {
  return impl_->out;
}
Pipe& Process::errors() {
  return impl_->err;
}

std::optional<Error> Process::interrupted() const {
  std::lock_guard lock(impl_->mu);
  return impl_->interrupted;
}

// The lock is released before killTree, so a slow taskkill does not block interrupted() or wait()
// meanwhile.
void Process::kill() {
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->status) return;
  }
  impl_->killTree();
}

Result<ExitStatus> Process::wait() {
  Impl& m = *impl_;
  // Waits without the lock, so several threads can block here; whichever takes the lock first
  // stores the status and the rest return that same value.
  if (::WaitForSingleObject(m.process.get(), INFINITE) != WAIT_OBJECT_0)
    return fail(lastWindowsError().wrap("wait"));
  std::lock_guard lock(m.mu);
  if (m.status) return *m.status;
  DWORD code = 0;
  if (!::GetExitCodeProcess(m.process.get(), &code)) return fail(lastWindowsError().wrap("wait"));
  // The signal field stays 0 on Windows; a killed child shows the exit code it was ended with.
  m.status = ExitStatus{static_cast<int>(code), 0};
  return *m.status;
}

Result<std::string> findProgram(std::string_view name) {
  if (name.empty()) return fail("no program given", Errc::invalid_argument);
  const std::wstring wname = widen(name);
  // A separator or drive colon makes the name a path: only PATHEXT is applied and PATH is not
  // searched.
  if (wname.find_first_of(L"\\/:") != std::wstring::npos) {
    if (auto found = withExtension(wname)) return narrow(*found);
    return fail("program " + quote(name) + " not found", Errc::not_found);
  }
  for (const auto& dir : splitList(environmentValue(L"PATH"))) {
    // Relative entries would search the current folder: never.
    if (!isAbsoluteDir(dir)) continue;
    std::wstring base = dir;
    // Adds a separator unless the entry ends in one: `C:\bin` and `git` give `C:\bin\git`.
    if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
    if (auto found = withExtension(base + wname)) return narrow(*found);
  }
  return fail("program " + quote(name) + " not found in PATH", Errc::not_found);
}

Result<Process> Process::start(const ProcessSpec& launch, const Context& ctx) {
  // A context that has already ended returns its reason before anything is opened or started.
  TV_TRY(ctx.check());
  const std::wstring exe = widen(TV_TRY(findProgram(launch.program)));
  const std::wstring dir = widen(launch.dir);
  if (!dir.empty()) {
    DWORD a = ::GetFileAttributesW(dir.c_str());
    // The folder is checked here so that a bad folder gives a chdir error instead of a failed
    // start; a file gives ERROR_DIRECTORY.
    if (a == INVALID_FILE_ATTRIBUTES) return fail(lastWindowsError().wrap("chdir " + launch.dir));
    if (!(a & FILE_ATTRIBUTE_DIRECTORY))
      return fail(windowsError(ERROR_DIRECTORY).wrap("chdir " + launch.dir));
  }
  if (launch.in == Stdio::merge)
    return fail("standard input cannot be merged", Errc::invalid_argument);

  auto impl = std::make_unique<Impl>();
  // Pipes and NUL are created inheritable; the handle list below limits which of them the child
  // gets.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  std::vector<Handle> childEnds;
  Handle nul;
  // NUL is opened at most once and shared by every null stream; it is closed when start returns,
  // after the child holds its own copy.
  auto nulHandle = [&]() -> Result<HANDLE> {
    if (!nul.get()) {
      nul = Handle(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                 nullptr));
      if (!nul.get()) return fail(lastWindowsError().wrap("open NUL"));
    }
    return nul.get();
  };
  // Any stream that is not a pipe becomes NUL here; a merged standard output arrives as null and a
  // merged standard error is handled separately below.
  auto connect = [&](Stdio how, bool childReads, Pipe& mine) -> Result<HANDLE> {
    if (how != Stdio::pipe) return nulHandle();
    HANDLE r = nullptr, w = nullptr;
    if (!::CreatePipe(&r, &w, &inherit, 0)) return fail(lastWindowsError().wrap("pipe"));
    Handle read(r), write(w);
    Handle& theirs = childReads ? read : write;
    Handle& ours = childReads ? write : read;
    ::SetHandleInformation(ours.get(), HANDLE_FLAG_INHERIT, 0);
    mine = Pipe(asNative(ours.release()));
    HANDLE h = theirs.get();
    // The child's end stays open in childEnds until after CreateProcessW, and the raw handle is
    // returned for STARTUPINFO.
    childEnds.push_back(std::move(theirs));
    return h;
  };
  HANDLE hin = TV_TRY(connect(launch.in, true, impl->in));
  HANDLE hout =
      TV_TRY(connect(launch.out == Stdio::merge ? Stdio::null : launch.out, false, impl->out));
  // A merged standard error gets the very handle of standard output, and impl->err stays closed.
  HANDLE herr = launch.err == Stdio::merge ? hout : TV_TRY(connect(launch.err, false, impl->err));

  // Only these handles reach the child, whatever else this process has made inheritable.
  std::vector<HANDLE> handles{hin};
  // Each handle is listed once, even when streams share one: NUL for several streams, or a merged
  // standard error.
  for (HANDLE h : {hout, herr})
    if (std::find(handles.begin(), handles.end(), h) == handles.end()) handles.push_back(h);
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &size))
    return fail(lastWindowsError().wrap("start " + quote(launch.program)));
  // Deletes the attribute list on every return after it was initialised.
  struct ListGuard {
    LPPROC_THREAD_ATTRIBUTE_LIST l;
    ~ListGuard() { ::DeleteProcThreadAttributeList(l); }
  } guard{list};
  // The attribute refers to the handles vector, which stays alive until the list is deleted.
  if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                   handles.size() * sizeof(HANDLE), nullptr, nullptr))
    return fail(lastWindowsError().wrap("start " + quote(launch.program)));

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof(si);
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.StartupInfo.wShowWindow = SW_HIDE;
  si.StartupInfo.hStdInput = hin;
  si.StartupInfo.hStdOutput = hout;
  si.StartupInfo.hStdError = herr;
  si.lpAttributeList = list;

  std::vector<std::string> argv{launch.program};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  // A set commandLine is passed as it is; otherwise windowsCommandLine quotes the program name, as
  // the caller gave it, and the arguments.
  std::wstring line =
      widen(launch.commandLine.empty() ? windowsCommandLine(argv) : launch.commandLine);
  // The block is wide text, hence CREATE_UNICODE_ENVIRONMENT below; it must outlive the
  // CreateProcessW call.
  std::wstring env = environmentBlock(launch.env);
  PROCESS_INFORMATION pi{};
  // Suspended until it is in the job: nothing it starts may escape before that.
  const DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                      (launch.outlivesUs ? 0 : CREATE_SUSPENDED);
  // TRUE permits inheritance at all, restricted to the handle list; line must be writable because
  // CreateProcessW may modify it.
  if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, flags, env.data(),
                        dir.empty() ? nullptr : dir.c_str(), &si.StartupInfo, &pi))
    return fail(lastWindowsError().wrap("start " + quote(launch.program)));
  Handle thread(pi.hThread);
  if (!launch.outlivesUs) {
    // On failure the process handle is closed and the start is reported as failed.
    if (auto inJob = startInJob(pi.hProcess, pi.hThread); !inJob) {
      ::CloseHandle(pi.hProcess);
      return fail(inJob.error().wrap("start " + quote(launch.program)));
    }
  }
  impl->process = Handle(pi.hProcess);
  impl->pid = pi.dwProcessId;
  // Closes this process's copies of the child's ends, so that once the child and its tree exit,
  // reads end with ERROR_BROKEN_PIPE.
  childEnds.clear();

  Impl* self = impl.get();
  // Runs at most once in effect: skipped when the child was waited for or already interrupted; it
  // records the reason and starts taskkill on its own thread, joined in ~Impl, so the callback
  // returns at once.
  impl->onCancel = ctx.onDone([self, ctx] {
    std::lock_guard lock(self->mu);
    if (self->status || self->interrupted) return;
    self->interrupted = ctx.check().error();
    self->killer = std::thread([self] { self->killTree(); });
  });
  return Process(std::move(impl));
}

Status Process::startDetached(const ProcessSpec& launch) {
  // Streams go to NUL and the child is kept out of the job; with outlivesUs it is also started
  // without CREATE_SUSPENDED.
  ProcessSpec own = launch;
  own.in = own.out = own.err = Stdio::null;
  own.outlivesUs = true;  // outside the job object that ends our children with us
  Process p = TV_TRY(start(own));
  // Letting go of the handle is all it takes: a process runs on without one.
  p.impl_->process.reset();
  return {};
}

// ---- run ----------------------------------------------------------------------------------

Result<Completed> run(const ProcessSpec& launch, const Context& ctx, std::string_view input) {
  // Standard input, output and error are served at once on three threads, so a child blocked
  // writing one stream cannot stall this call while it waits on another.
  Process p = TV_TRY(Process::start(launch, ctx));
  Completed c;
  auto drain = [](Pipe& pipe, std::string& sink) {
    char buf[64 * 1024];
    while (pipe.isOpen()) {
      auto got = pipe.read(buf);
      if (!got || *got == 0) break;
      sink.append(buf, *got);
    }
    pipe.close();
  };
  {
    std::jthread writer([&] {
      if (!p.input().isOpen()) return;
      // A write error is ignored: a child that closed its input early just ends the feeding, and
      // the pipe is closed either way.
      if (!input.empty()) (void)p.input().write(input);
      p.input().close();
    });
    std::jthread errors([&] { drain(p.errors(), c.err); });
    drain(p.output(), c.out);
  }
  // The jthreads are joined when the block above ends, so both streams have ended before waiting.
  c.status = TV_TRY(p.wait());
  c.interrupted = p.interrupted();
  return c;
}

}  // namespace tv::platform
#endif  // _WIN32
