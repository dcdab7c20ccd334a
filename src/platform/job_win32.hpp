#pragma once
// One job object holds every child this process starts, so that they all end when it ends,
// however it ends. Windows only.
#ifdef _WIN32
#include <windows.h>

#include "base/error.hpp"

namespace tv::platform {

// Puts a child created with CREATE_SUSPENDED into the job and lets it run. When it cannot be
// put there the child is ended: a child that would outlive us is not started at all.
Status startInJob(HANDLE process, HANDLE thread);

}  // namespace tv::platform
#endif  // _WIN32
