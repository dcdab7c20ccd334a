#pragma once
// Pseudo terminals: a program that believes it talks to a real terminal (cursor control,
// colours, line editing, Ctrl+C as a signal), with this process on the other side reading what
// it prints and typing for it. POSIX pseudo terminals on Linux, the pseudo console on Windows.
//
// One thread may read while others write, resize, kill or wait; the handles stay open until
// the object is destroyed, so none of those calls can race with a close.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/error.hpp"
#include "platform/process.hpp"

namespace tv::platform {

struct TerminalSize {
  std::uint16_t columns = 80;
  std::uint16_t rows = 24;
  bool operator==(const TerminalSize&) const = default;
};

// The size a terminal is given for the requested one: at least 2 columns and 1 row, and never
// more than a console's signed 16-bit coordinates hold.
TerminalSize terminalSize(long long columns, long long rows);

class PseudoTerminal {
 public:
  // Starts the program of `launch` (its program and args on POSIX, its commandLine on Windows; its
  // folder and extra variables on both) with the terminal as its only console. The launch's
  // stream settings are ignored.
  static Result<PseudoTerminal> start(const ProcessSpec& launch, TerminalSize size);

  PseudoTerminal(PseudoTerminal&&) noexcept;
  PseudoTerminal& operator=(PseudoTerminal&&) noexcept;
  // Kills a program still running and releases every handle.
  ~PseudoTerminal();

  // Waits up to `wait` for output and reads what is there, up to the buffer's size. 0 once the
  // output has ended; Errc::timeout when nothing arrived in time.
  Result<std::size_t> read(std::span<char> buffer, std::chrono::milliseconds wait);
  // Types the bytes: they reach the program as keyboard input.
  Status write(std::string_view bytes);
  Status resize(TerminalSize size);
  // Ends the program and whatever it started in its terminal.
  void kill();
  // Blocks until the program has ended: its exit code, 1 when a signal ended it. Safe to call
  // from several threads.
  Result<std::int64_t> wait();
  // Tells the terminal that no more output will be read after the program ended; on Windows
  // this closes the pseudo console so that its output stream ends. Once only; later calls do
  // nothing.
  void closeConsole();

  struct Impl;

 private:
  explicit PseudoTerminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::platform
