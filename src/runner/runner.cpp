#include "runner/runner.hpp"

#include <array>
#include <chrono>
#include <thread>
#include <utility>

#include "base/context.hpp"
#include "env/command.hpp"
#include "platform/process.hpp"

namespace tv::runner {
namespace {

using Clock = std::chrono::steady_clock;

// How long a stop waits for the stopped run's "exit" before it gives up on it.
constexpr auto kStopWait = std::chrono::seconds(3);

std::string withoutCR(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out += bytes[i];
  }
  return out;
}

// One event per read, as the bytes came: no decoding, and a CR LF or a character split
// between two reads stays split.
void pump(platform::Pipe pipe, const char* stream, const Sink& sink) {
  std::array<char, 8192> buffer;
  for (;;) {
    auto n = pipe.read(buffer);
    if (!n || *n == 0) return;
    sink(Event{stream, withoutCR(std::string_view(buffer.data(), *n)), 0, 0});
  }
}

std::int64_t exitCode(const Result<platform::ExitStatus>& status) {
  if (!status) return -1;
  if (status->success()) return 0;
  if (status->code < 0) return -1;
  // Windows exit codes are unsigned 32-bit values; never report one as negative.
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(status->code));
}

}  // namespace

struct Runner::Run {
  Context ctx = Context().withCancel();        // ending it ends the process tree
  Context completed = Context().withCancel();  // ended once the "exit" event has gone out
};

Runner::~Runner() {
  Close();
}

Status Runner::Start(const Env& env, std::string_view dir, std::string_view line, Sink sink) {
  // Held for the whole start: two starts at the same moment must not both launch a process
  // with only one of them remembered, or a later Stop would miss the other.
  std::unique_lock lock(mu_);
  if (closed_) return fail("the runner has been shut down", Errc::cancelled);
  if (cur_) {
    // The stopped run clears cur_ under the lock only after it signalled completion, so this
    // wait never needs the lock it holds.
    cur_->ctx.cancel();
    cur_->completed.waitFor(kStopWait);
  }

  auto run = std::make_shared<Run>();
  platform::ProcessSpec launch = env::Command(env, dir, line);
  launch.in = platform::Stdio::null;
  launch.out = platform::Stdio::pipe;
  launch.err = platform::Stdio::pipe;

  sink(Event{"info", "[" + env::Label(env) + "] " + std::string(line) + "\n", 0, 0});
  const auto started = Clock::now();
  auto process = platform::Process::start(launch, run->ctx);
  if (!process) {
    run->ctx.cancel();
    return fail(process.error());
  }
  cur_ = run;

  platform::Pipe out = std::move(process->output());
  platform::Pipe err = std::move(process->errors());
  tasks_.spawn([this, run, started, sink = std::move(sink), process = std::move(*process),
                out = std::move(out), err = std::move(err)]() mutable {
    {
      std::jthread outReader(pump, std::move(out), "stdout", std::cref(sink));
      std::jthread errReader(pump, std::move(err), "stderr", std::cref(sink));
    }
    const std::int64_t code = exitCode(process.wait());
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    sink(Event{"exit", "", code, static_cast<std::int64_t>(millis)});
    run->completed.cancel();
    finished(run);
  });
  return {};
}

void Runner::finished(const std::shared_ptr<Run>& run) {
  std::lock_guard lock(mu_);
  if (cur_ == run) cur_.reset();
}

bool Runner::Stop() {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mu_);
    run = cur_;
  }
  if (!run) return false;
  run->ctx.cancel();
  run->completed.waitFor(kStopWait);
  return true;
}

void Runner::Close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  Stop();
}

}  // namespace tv::runner
