// Measures whether advancing two tasks together in one thread pays: a sweep of TASKS equal
// default tasks (runs of GENERATIONS generations from seeds 1, 2, ...) run one after
// another, against the same tasks run two at a time with their generations alternating,
// so that the processor may overlap one task's work with the other's. Prints tasks per
// second of one core for each and their ratio (CPU time of the thread, least of REPEATS),
// and checks that every task ends in the same stream state both ways.
//
//   vantorel_interleave_bench [GENERATIONS [TASKS [REPEATS]]]   (defaults 20000, 8, 3)
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DrawFloor.h"
#include "PopulationSetup.h"
#include "RunLoop.h"
#include "SilentHost.h"

namespace vantorel::bench {
namespace {

std::vector<int32_t> RunAlone(const RunParameters& p, int32_t tasks) {
  std::vector<int32_t> ends;
  for (int32_t t = 0; t < tasks; ++t) {
    RandomStream rng(t + 1);
    SilentHost host(p.startingSwitches);
    RunSimulation(p, rng, host);
    ends.push_back(rng.randomState);
  }
  return ends;
}

std::vector<int32_t> RunInPairs(const RunParameters& p, int32_t tasks) {
  std::vector<int32_t> ends(static_cast<size_t>(tasks));
  for (int32_t t = 0; t < tasks; t += 2) {
    const int32_t count = std::min(2, tasks - t);
    RandomStream rng[2] = {RandomStream(t + 1), RandomStream(t + 2)};
    SilentHost host(p.startingSwitches);
    World world[2];
    for (int32_t k = 0; k < count; ++k) world[k] = SetUpPopulation(p, rng[k]);
    for (int32_t g = 0; g < p.generations; ++g) {
      for (int32_t k = 0; k < count; ++k) RunGeneration(world[k], p, rng[k], host, g);
    }
    for (int32_t k = 0; k < count; ++k) ends[static_cast<size_t>(t + k)] = rng[k].randomState;
  }
  return ends;
}

}  // namespace
}  // namespace vantorel::bench

int main(int argc, char** argv) {
  using namespace vantorel;
  using namespace vantorel::bench;
  RunParameters p;
  p.generations = argc > 1 ? std::stoi(argv[1]) : 20000;
  const int32_t tasks = argc > 2 ? std::stoi(argv[2]) : 8;
  const int32_t repeats = std::max(1, argc > 3 ? std::stoi(argv[3]) : 3);
  double alone = 1e300, paired = 1e300;
  std::vector<int32_t> aloneEnds, pairedEnds;
  for (int32_t r = 0; r < repeats; ++r) {
    double begin = ThreadCpuSeconds();
    aloneEnds = RunAlone(p, tasks);
    alone = std::min(alone, ThreadCpuSeconds() - begin);
    begin = ThreadCpuSeconds();
    pairedEnds = RunInPairs(p, tasks);
    paired = std::min(paired, ThreadCpuSeconds() - begin);
  }
  std::printf("%d default tasks of %d generations on one core, least CPU time of %d\n", tasks, p.generations, repeats);
  std::printf("one after another: %.3f s, %.2f tasks/s\n", alone, tasks / alone);
  std::printf("two at a time, generations alternating: %.3f s, %.2f tasks/s (%.2f times)\n", paired, tasks / paired,
              alone / paired);
  if (aloneEnds != pairedEnds) {
    std::printf("tasks run two at a time ended in other states!\n");
    return 1;
  }
  return 0;
}
