#pragma once
// The time this thread has spent on the processor, beside the wall clock: on a shared or busy
// machine the wall clock counts the time other programs held the core, the thread's own clock
// does not, so costs read from it stay put under load.

#include <time.h>

namespace nf {

/// Seconds of processor time the calling thread has used; negative where the system cannot
/// tell (then only wall time can be had).
inline double ThreadCpuSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace nf
