/*
 * Counts the cores in the calling thread's affinity mask, falling back to the hardware's count.
 */
#include "UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vantorel::study {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  // hardware_concurrency() may return 0 when unknown, so 1 is the floor.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace vantorel::study
