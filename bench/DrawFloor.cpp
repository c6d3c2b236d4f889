#include "DrawFloor.h"

#include <chrono>

#include <benchmark/benchmark.h>

namespace vantorel::bench {

uint64_t CountDraws(RandomStream start, const RandomStream& end) {
  uint64_t count = 0;
  while (start.State() != end.State()) {
    start.NextRandom();
    ++count;
  }
  return count;
}

double TimeDraws(RandomStream start, uint64_t draws) {
  const auto begin = std::chrono::steady_clock::now();
  double sum = 0.0;
  for (uint64_t i = 0; i < draws; ++i) sum += start.NextRandom();
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace vantorel::bench
