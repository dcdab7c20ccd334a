#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/ascii.hpp"
#include "base/text.hpp"
#include "platform/process.hpp"
#include "platform/spawn_posix.hpp"

extern char** environ;

namespace tv::platform {
namespace {

Errc errcOf(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return Errc::not_found;
    case EACCES:
    case EPERM:
      return Errc::permission_denied;
    default:
      return Errc::other;
  }
}

Error systemError(std::string context, int err) {
  return Error(std::move(context) + ": " + std::strerror(err), errcOf(err));
}

// An owned descriptor for the spawning code; the public face of a descriptor is Pipe.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A close-on-exec pipe whose descriptors are all above the standard three, so that moving an
// end onto 0, 1 or 2 in the child always clears close-on-exec.
Result<std::pair<Fd, Fd>> makePipe() {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return fail(systemError("pipe", errno));
  Fd ends[2] = {Fd(p[0]), Fd(p[1])};
  for (auto& e : ends) {
    if (e.get() > 2) continue;
    int moved = ::fcntl(e.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return fail(systemError("pipe", errno));
    e = Fd(moved);
  }
  return std::pair{std::move(ends[0]), std::move(ends[1])};
}

std::string_view envName(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// This process's environment with the extra entries applied; a later entry for a name
// replaces an earlier one.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e)
    out.emplace_back(*e);
  for (const auto& entry : extra) {
    std::erase_if(out, [&](const std::string& have) { return envName(have) == envName(entry); });
    out.push_back(entry);
  }
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings)
    out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// A write to a pipe whose reader has gone must fail with EPIPE, not end this process.
void ignoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

ExitStatus decodeWait(int st) {
  ExitStatus s;
  if (WIFEXITED(st)) s.code = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) s.signal = WTERMSIG(st);
  return s;
}

}  // namespace

std::string ExitStatus::text() const {
  if (signal == 0) return "exit status " + std::to_string(code);
  const char* name = ::sigdescr_np(signal);
  return "signal: " + lowerAscii(name ? name : "signal " + std::to_string(signal));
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
  if (native_ != -1) ::close(static_cast<int>(native_));
  native_ = -1;
}

Result<std::size_t> Pipe::read(std::span<char> buffer) {
  if (!isOpen()) return fail("read from a closed pipe");
  for (;;) {
    ssize_t n = ::read(static_cast<int>(native_), buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return fail(systemError("read", errno));
  }
}

Status Pipe::write(std::string_view bytes) {
  if (!isOpen()) return fail("write to a closed pipe");
  while (!bytes.empty()) {
    ssize_t n = ::write(static_cast<int>(native_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(systemError("write", errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// ---- Process ------------------------------------------------------------------------------

struct Process::Impl {
  pid_t pid = -1;
  Pipe in, out, err;

  mutable std::mutex mu;
  std::optional<ExitStatus> status;  // set once the child is reaped
  std::optional<Error> interrupted;

  // Destroyed first (see ~Impl): once it is gone no kill can race with reaping.
  Context::Registration onCancel;

  // Kills the group while its id is still reserved: the leader is not reaped yet.
  void killGroupLocked() {
    if (!status) ::killpg(pid, SIGKILL);
  }

  ~Impl() {
    onCancel = {};
    if (pid <= 0 || status) return;
    int st = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &st, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == pid) childGroupEnded(pid);
    if (r != 0) return;  // already ended (or not ours any more)
    ::killpg(pid, SIGKILL);
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    childGroupEnded(pid);
  }
};

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;
Process::~Process() = default;

long Process::pid() const {
  return impl_->pid;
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

void Process::kill() {
  std::lock_guard lock(impl_->mu);
  impl_->killGroupLocked();
}

Result<ExitStatus> Process::wait() {
  Impl& m = *impl_;
  {
    std::lock_guard lock(m.mu);
    if (m.status) return *m.status;
  }
  // Wait without reaping, so the group id stays reserved for the kill below.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(m.pid), &info, WEXITED | WNOWAIT) < 0) {
    if (errno == EINTR) continue;
    std::lock_guard lock(m.mu);
    if (m.status) return *m.status;  // another thread reaped it meanwhile
    return fail(systemError("wait", errno));
  }
  std::lock_guard lock(m.mu);
  if (m.status) return *m.status;
  if (m.interrupted) ::killpg(m.pid, SIGKILL);  // grandchildren that outlived the leader
  int st = 0;
  while (::waitpid(m.pid, &st, 0) < 0) {
    if (errno != EINTR) return fail(systemError("wait", errno));
  }
  m.status = decodeWait(st);
  childGroupEnded(m.pid);
  return *m.status;
}

Result<std::string> findProgram(std::string_view name) {
  if (name.empty()) return fail("no program given", Errc::invalid_argument);
  if (name.find('/') != std::string_view::npos) return std::string(name);
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    // Empty and relative entries name the current folder: never searched.
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate = std::string(dir) + "/" + std::string(name);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return fail("program " + quote(name) + " not found in PATH", Errc::not_found);
}

Result<Process> Process::start(const ProcessSpec& launch, const Context& ctx) {
  TV_TRY(ctx.check());
  ignoreSigpipe();
  const std::string path = TV_TRY(findProgram(launch.program));
  if (!launch.dir.empty()) {
    struct stat st {};
    if (::stat(launch.dir.c_str(), &st) != 0)
      return fail(systemError("chdir " + launch.dir, errno));
    if (!S_ISDIR(st.st_mode)) return fail(systemError("chdir " + launch.dir, ENOTDIR));
  }

  auto impl = std::make_unique<Impl>();
  ChildPlan plan;
  // A terminal's child leads a session: a session leader is its own group's leader too, and
  // the first terminal it opens becomes its controlling terminal.
  const bool onTerminal = !launch.terminal.empty();
  plan.newSession = onTerminal;
  plan.outlivesUs = launch.outlivesUs;

  std::vector<Fd> childEnds;  // closed here once the child has its copies
  auto connect = [&](Stdio how, int target, Pipe& mine) -> Status {
    switch (how) {
      case Stdio::null:
        plan.stdio[target] = ChildPlan::kDevNull;
        return {};
      case Stdio::merge:
        plan.stdio[target] = ChildPlan::kSameAsOut;
        return {};
      case Stdio::pipe: {
        auto [r, w] = TV_TRY(makePipe());
        Fd& theirs = target == 0 ? r : w;
        plan.stdio[target] = theirs.get();
        mine = Pipe(target == 0 ? w.release() : r.release());
        childEnds.push_back(std::move(theirs));
        return {};
      }
    }
    return {};
  };
  if (onTerminal) {
    plan.terminal = launch.terminal.c_str();
  } else {
    if (launch.in == Stdio::merge)
      return fail("standard input cannot be merged", Errc::invalid_argument);
    TV_TRY(connect(launch.in, 0, impl->in));
    TV_TRY(connect(launch.out == Stdio::merge ? Stdio::null : launch.out, 1, impl->out));
    TV_TRY(connect(launch.err, 2, impl->err));
  }
  if (!launch.dir.empty()) plan.dir = launch.dir.c_str();

  std::vector<std::string> args{launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env = childEnvironment(launch.env);
  auto argv = pointers(args);
  auto envp = pointers(env);
  plan.path = path.c_str();
  plan.argv = argv.data();
  plan.envp = envp.data();

  const auto spawned = spawnChild(plan);
  if (!spawned) return fail(systemError("start " + quote(launch.program), spawned.error()));
  const pid_t pid = *spawned;
  impl->pid = pid;
  childEnds.clear();

  Impl* self = impl.get();
  impl->onCancel = ctx.onDone([self, ctx] {
    std::lock_guard lock(self->mu);
    if (self->status) return;
    if (!self->interrupted) self->interrupted = ctx.check().error();
    self->killGroupLocked();
  });
  return Process(std::move(impl));
}

Status Process::startDetached(const ProcessSpec& launch) {
  // A shell puts the program in the background and ends at once: the program, reparented to
  // init, needs nobody to reap it, and the shell is reaped right here.
  ProcessSpec shell;
  shell.program = "/bin/sh";
  shell.args = {"-c", "\"$0\" \"$@\" &", launch.program};
  shell.args.insert(shell.args.end(), launch.args.begin(), launch.args.end());
  shell.dir = launch.dir;
  shell.env = launch.env;
  shell.in = shell.out = shell.err = Stdio::null;
  shell.outlivesUs = true;
  Process p = TV_TRY(start(shell));
  TV_TRY(p.wait());
  return {};
}

// ---- run ----------------------------------------------------------------------------------

Result<Completed> run(const ProcessSpec& launch, const Context& ctx, std::string_view input) {
  // Wakes the loop below when the context ends; declared before the registration that uses it.
  auto [wakeRead, wakeWrite] = TV_TRY(makePipe());
  Process p = TV_TRY(Process::start(launch, ctx));
  const int wakeFd = wakeWrite.get();
  auto wake = ctx.onDone([wakeFd] {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &b, 1);
  });

  Completed c;
  Pipe& in = p.input();
  if (in.isOpen()) {
    ::fcntl(static_cast<int>(in.native()), F_SETFL, O_NONBLOCK);
    if (input.empty()) in.close();
  }
  // After a kill, the output ends as soon as the tree is gone; a process that escaped the
  // group and holds a pipe open must not keep this call waiting for ever.
  std::optional<std::chrono::steady_clock::time_point> giveUpAt;
  char buf[64 * 1024];
  for (;;) {
    Pipe* readers[2] = {&p.output(), &p.errors()};
    std::string* sinks[2] = {&c.out, &c.err};
    if (!readers[0]->isOpen() && !readers[1]->isOpen()) break;
    pollfd fds[4];
    nfds_t n = 0;
    for (auto* r : readers)
      if (r->isOpen()) fds[n++] = {static_cast<int>(r->native()), POLLIN, 0};
    if (in.isOpen()) fds[n++] = {static_cast<int>(in.native()), POLLOUT, 0};
    if (!giveUpAt) fds[n++] = {wakeRead.get(), POLLIN, 0};
    int timeout = -1;
    if (giveUpAt) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *giveUpAt - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      timeout = static_cast<int>(left.count());
    }
    if (::poll(fds, n, timeout) < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("poll", errno));
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == wakeRead.get()) {
        giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        in.close();
        continue;
      }
      if (in.isOpen() && fds[i].fd == in.native()) {
        ssize_t w = ::write(fds[i].fd, input.data(), input.size());
        if (w > 0) input.remove_prefix(static_cast<std::size_t>(w));
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) in.close();
        continue;
      }
      for (int k = 0; k < 2; ++k) {
        if (!readers[k]->isOpen() || fds[i].fd != readers[k]->native()) continue;
        auto got = readers[k]->read(buf);
        if (!got || *got == 0) {
          readers[k]->close();
        } else {
          sinks[k]->append(buf, *got);
        }
      }
    }
  }
  in.close();
  p.output().close();
  p.errors().close();
  c.status = TV_TRY(p.wait());
  c.interrupted = p.interrupted();
  return c;
}

}  // namespace tv::platform
