#include "platform/spawn_posix.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

namespace tv::platform {
namespace {

// Forks every child that must not outlive us, and lives as long as the process: Linux sends
// the parent-death signal when the *thread* that forked the child ends, and the threads that
// ask for children (a call's worker) come and go.
class Spawner {
 public:
  static Spawner& instance() {
    static Spawner s;
    return s;
  }

  pid_t fork(const std::function<pid_t()>& forkChild) {
    if (std::this_thread::get_id() == thread_.get_id()) return forkChild();
    std::unique_lock lock(mu_);
    pid_t pid = -1;
    int err = 0;
    bool done = false;
    jobs_.push_back([&] {
      pid = forkChild();
      err = errno;
      std::lock_guard doneLock(mu_);
      done = true;
      doneCv_.notify_all();
    });
    jobCv_.notify_one();
    doneCv_.wait(lock, [&] { return done; });
    errno = err;
    return pid;
  }

 private:
  Spawner() : thread_([this] { loop(); }) {}
  ~Spawner() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    jobCv_.notify_all();
    thread_.join();
  }

  void loop() {
    std::unique_lock lock(mu_);
    for (;;) {
      jobCv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable jobCv_, doneCv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest exists
};

// Between fork and exec: system calls only. A failure reports its errno on `report`, whose
// end closes on exec, so the parent reads nothing when the exec succeeded.
[[noreturn]] void reportAndExit(int report, int err) {
  [[maybe_unused]] ssize_t n = ::write(report, &err, sizeof err);
  ::_exit(127);
}

[[noreturn]] void childMain(const ChildPlan& p, pid_t parent, int report) {
  auto failWith = [report](int err) { reportAndExit(report, err); };
#ifdef __linux__
  if (!p.outlivesUs) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failWith(errno);
    // We may have died between the fork and the line above; no signal would come then.
    if (::getppid() != parent) ::_exit(127);
  }
#else
  (void)parent;
#endif
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s)
    ::sigaction(s, &byDefault, nullptr);  // fails harmlessly for those that cannot change
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (p.newSession ? ::setsid() < 0 : ::setpgid(0, 0) != 0) failWith(errno);
  if (p.terminal) {
    const int t = ::open(p.terminal, O_RDWR);
    if (t < 0) failWith(errno);
    for (int i = 0; i < 3; ++i)
      if (::dup2(t, i) < 0) failWith(errno);
    if (t > 2) ::close(t);
  } else {
    for (int i = 0; i < 3; ++i) {
      int from = p.stdio[i];
      if (from == ChildPlan::kSameAsOut) from = 1;
      if (from == ChildPlan::kDevNull) from = ::open("/dev/null", i == 0 ? O_RDONLY : O_WRONLY);
      if (from < 0) failWith(errno);
      // dup2 onto itself would leave close-on-exec set.
      if (from == i ? ::fcntl(i, F_SETFD, 0) != 0 : ::dup2(from, i) < 0) failWith(errno);
    }
  }
  if (p.dir && ::chdir(p.dir) != 0) failWith(errno);
  // Descriptors some library opened without close-on-exec go too; the report pipe closes on exec.
  if (report > 3) ::close_range(3, static_cast<unsigned>(report) - 1, 0);
  ::close_range(static_cast<unsigned>(report) + 1, ~0u, 0);
  ::execve(p.path, p.argv, p.envp);
  reportAndExit(report, errno);
}

// The parent-death signal reaches a group's leader only; what the leader started lives on.
// A small process forked once keeps the list of our children's groups and kills them all when
// its pipe from us ends, which happens only when we end: we hold the sole write end.
class GroupWatch {
 public:
  static GroupWatch& instance() {
    static GroupWatch w;
    return w;
  }
  void send(pid_t value) {
    std::lock_guard lock(mu_);
    if (fd_ < 0) return;
    const std::int32_t v = static_cast<std::int32_t>(value);
    // Four bytes to a pipe are written at once or not at all.
    while (::write(fd_, &v, sizeof v) < 0 && errno == EINTR) {
    }
  }

 private:
  GroupWatch() {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return;
    const pid_t pid = ::fork();
    if (pid == 0) watch(p[0]);
    ::close(p[0]);
    if (pid < 0) {
      ::close(p[1]);
      return;
    }
    fd_ = p[1];
  }

  // In the watching process: system calls only, as in any forked child of a threaded process.
  [[noreturn]] static void watch(int in) {
    // Out of our group and deaf to the terminal's signals, so that a Ctrl+C that ends us
    // leaves it to do its work.
    ::setpgid(0, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
      ::sigaction(s, &ignore, nullptr);
    // Nothing of ours stays open in it: a pipe reader waiting for our output to end must
    // not wait for this process too.
    if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
      for (int i = 0; i < 3; ++i)
        ::dup2(null, i);
      if (null > 2) ::close(null);
    }
    if (in > 3) ::close_range(3, static_cast<unsigned>(in) - 1, 0);
    ::close_range(static_cast<unsigned>(in) + 1, ~0u, 0);
    static pid_t groups[16384];
    std::size_t count = 0;
    for (;;) {
      std::int32_t v = 0;
      const ssize_t n = ::read(in, &v, sizeof v);
      if (n < 0 && errno == EINTR) continue;
      if (n != sizeof v) break;
      if (v > 0 && count < std::size(groups)) groups[count++] = v;
      for (std::size_t i = 0; v < 0 && i < count; ++i)
        if (groups[i] == -v) groups[i] = groups[--count];
    }
    for (std::size_t i = 0; i < count; ++i)
      ::kill(-groups[i], SIGKILL);
    ::_exit(0);
  }

  std::mutex mu_;
  int fd_ = -1;
};

}  // namespace

void childGroupEnded(pid_t pid) {
  GroupWatch::instance().send(-pid);
}

std::expected<pid_t, int> spawnChild(const ChildPlan& plan) {
  if (!plan.outlivesUs) (void)GroupWatch::instance();
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(errno);
  const pid_t parent = ::getpid();
  auto forkChild = [&]() -> pid_t {
    const pid_t pid = ::fork();
    if (pid == 0) childMain(plan, parent, report[1]);
    return pid;
  };
  const pid_t pid = plan.outlivesUs ? forkChild() : Spawner::instance().fork(forkChild);
  const int forkErr = errno;
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return std::unexpected(forkErr);
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n <= 0) {
    if (!plan.outlivesUs) GroupWatch::instance().send(pid);
    return pid;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return std::unexpected(err);
}

}  // namespace tv::platform
