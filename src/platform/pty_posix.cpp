#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/pty.hpp"

namespace tv::platform {
namespace {

Error systemError(std::string context, int err) {
  return Error(std::move(context) + ": " + std::strerror(err));
}

}  // namespace

struct PseudoTerminal::Impl {
  int primary = -1;  // this side of the terminal
  std::optional<Process> process;

  ~Impl() {
    process.reset();  // kills the group when the program still runs, and reaps it
    if (primary >= 0) ::close(primary);
  }
};

PseudoTerminal::PseudoTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PseudoTerminal::PseudoTerminal(PseudoTerminal&&) noexcept = default;
PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&&) noexcept = default;
PseudoTerminal::~PseudoTerminal() = default;

Result<PseudoTerminal> PseudoTerminal::start(const ProcessSpec& launch, TerminalSize size) {
  auto impl = std::make_unique<Impl>();
  impl->primary = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (impl->primary < 0) return fail(systemError("open a pseudo terminal", errno));
  if (::grantpt(impl->primary) != 0 || ::unlockpt(impl->primary) != 0)
    return fail(systemError("open a pseudo terminal", errno));
  char name[128];
  if (int rc = ::ptsname_r(impl->primary, name, sizeof name); rc != 0)
    return fail(systemError("open a pseudo terminal", rc));
  // The size is in place before the program first asks for it.
  winsize ws{};
  ws.ws_col = size.columns;
  ws.ws_row = size.rows;
  if (::ioctl(impl->primary, TIOCSWINSZ, &ws) != 0)
    return fail(systemError("set the terminal size", errno));

  ProcessSpec child = launch;
  child.terminal = name;
  // Programs shape their output by TERM; the page's emulator understands xterm's sequences.
  child.env.insert(child.env.begin(), "TERM=xterm-256color");
  impl->process.emplace(TV_TRY(Process::start(child)));
  return PseudoTerminal(std::move(impl));
}

Result<std::size_t> PseudoTerminal::read(std::span<char> buffer, std::chrono::milliseconds wait) {
  pollfd p{impl_->primary, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return fail(systemError("read the terminal", errno));
    if (ready == 0) return fail("no output yet", Errc::timeout);
    break;
  }
  for (;;) {
    const ssize_t n = ::read(impl_->primary, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    // Every program holding the terminal has closed it.
    if (errno == EIO) return 0;
    return fail(systemError("read the terminal", errno));
  }
}

Status PseudoTerminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(impl_->primary, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(systemError("write to the terminal", errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status PseudoTerminal::resize(TerminalSize size) {
  winsize ws{};
  ws.ws_col = size.columns;
  ws.ws_row = size.rows;
  if (::ioctl(impl_->primary, TIOCSWINSZ, &ws) != 0)
    return fail(systemError("resize the terminal", errno));
  return {};
}

void PseudoTerminal::kill() {
  // What closing a terminal window does to the job in front, then the session's own group.
  const pid_t front = ::tcgetpgrp(impl_->primary);
  if (front > 0 && front != impl_->process->pid()) ::killpg(front, SIGHUP);
  impl_->process->kill();
}

Result<std::int64_t> PseudoTerminal::wait() {
  const ExitStatus status = TV_TRY(impl_->process->wait());
  return status.signal != 0 ? 1 : status.code;
}

void PseudoTerminal::closeConsole() {
  // Nothing to do: the output ends by itself once the last holder of the terminal is gone, and
  // what the program printed last must still be readable until then.
}

}  // namespace tv::platform
