#pragma once
// Handing freed heap memory back to the operating system.

namespace tv::platform {

// The C library keeps freed blocks for reuse, and glibc keeps them per thread arena, so a
// burst of large or many small allocations leaves the process as large as its peak. This
// returns the free pages of every arena. It walks the whole heap: call it after such a burst,
// not per allocation. Elsewhere it does nothing.
void returnFreeMemory();

// Called once at start: blocks of a megabyte and more get pages of their own, returned as
// soon as they are freed. glibc otherwise raises that threshold to the largest block freed so
// far and keeps up to twice it unused at the top of each thread's arena, where trimming does
// not reach: after a burst of large answers on many threads, hundreds of megabytes.
void returnLargeBlocksAtOnce();

}  // namespace tv::platform
