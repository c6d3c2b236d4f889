/*
 * Replays a stream from a run's start state to its end state to count the draws in between, and
 * times loops of that many draws by the thread's CPU clock.
 */
#include "DrawFloor.h"

#include <time.h>

#include <benchmark/benchmark.h>

#include "PassesForTests.h"

namespace vantorel::bench {

uint64_t CountDraws(RandomStream start, const RandomStream& end) {
  uint64_t count = 0;
  // Equal states count 0, so a whole trip round the cycle would too; an end state off the start's
  // cycle would never be reached.
  while (start.State() != end.State()) {
    start.NextRandom();
    ++count;
  }
  return count;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double TimeDraws(RandomStream start, uint64_t draws) {
  const double begin = ThreadCpuSeconds();
  double sum = 0.0;
  for (uint64_t i = 0; i < draws; ++i) sum += start.NextRandom();
  benchmark::DoNotOptimize(sum);
  return ThreadCpuSeconds() - begin;
}

double TimeSchrageDraws(int32_t state, uint64_t draws) {
  const double begin = ThreadCpuSeconds();
  double sum = 0.0;
  for (uint64_t i = 0; i < draws; ++i) {
    state = SchrageStep(state);
    sum += static_cast<double>(state) * (1.0 / 2147483647.0);
  }
  benchmark::DoNotOptimize(sum);
  return ThreadCpuSeconds() - begin;
}

}  // namespace vantorel::bench
