#include "platform/job_win32.hpp"

#include "platform/win_error.hpp"

namespace tv::platform {
namespace {

// Created once and never closed by us: the system closes it when this process ends, and
// kill-on-close then ends every process in it, grandchildren included.
Result<HANDLE> childJob() {
  static const Result<HANDLE> job = []() -> Result<HANDLE> {
    HANDLE h = ::CreateJobObjectW(nullptr, nullptr);
    if (!h) return fail(lastWindowsError().wrap("create the job object for child processes"));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(h, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      Error e = lastWindowsError().wrap("set up the job object for child processes");
      ::CloseHandle(h);
      return fail(std::move(e));
    }
    return h;
  }();
  return job;
}

}  // namespace

Status startInJob(HANDLE process, HANDLE thread) {
  auto job = childJob();
  if (!job || !::AssignProcessToJobObject(*job, process)) {
    Error e = job ? lastWindowsError().wrap("put the child in the job object") : job.error();
    ::TerminateProcess(process, 1);
    return fail(std::move(e));
  }
  if (::ResumeThread(thread) == static_cast<DWORD>(-1)) {
    Error e = lastWindowsError().wrap("start the child");
    ::TerminateProcess(process, 1);
    return fail(std::move(e));
  }
  return {};
}

}  // namespace tv::platform
