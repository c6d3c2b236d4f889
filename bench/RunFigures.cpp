// Prints the figures of whole headless runs, one line per configuration: the draws the
// run took, its time, its true floor (the same number of draws by the generator's fast
// step alone), its Schrage floor (the same number of draws by Schrage's method) and the
// run's ratio to each floor. Times are the thread's CPU time, the least of REPEATS
// measurements each, as the machine may be shared.
//
//   vantorel_run_figures [GENERATIONS [REPEATS]]   (defaults 50000 and 3)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "DrawFloor.h"
#include "RunLoop.h"
#include "SilentHost.h"

namespace vantorel::bench {
namespace {

struct Config {
  const char* name;
  RunParameters params;
};

double TimeHeadlessRun(const RunParameters& p, RandomStream& rng) {
  SilentHost host(p.startingSwitches);
  const double begin = ThreadCpuSeconds();
  RunSimulation(p, rng, host);
  return ThreadCpuSeconds() - begin;
}

// Peak resident memory of a run in a child process, in kilobytes.
long PeakMemoryKb(const RunParameters& p) {
  const pid_t child = fork();
  if (child == 0) {
    RandomStream rng(1);
    TimeHeadlessRun(p, rng);
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

}  // namespace
}  // namespace vantorel::bench

int main(int argc, char** argv) {
  using namespace vantorel;
  using namespace vantorel::bench;
  const int32_t generations = argc > 1 ? std::stoi(argv[1]) : 50000;
  const int32_t repeats = std::max(1, argc > 2 ? std::stoi(argv[2]) : 3);
  RunParameters defaults;
  defaults.generations = generations;
  RunParameters institutions = defaults;
  institutions.startingSwitches[Institution::Segmentation] = true;
  institutions.startingSwitches[Institution::Tax] = true;
  RunParameters crowded = institutions;
  crowded.agentCount = 980;
  crowded.warProbability = 1.0;
  crowded.migrationRate = 0.3;
  std::printf("%d generations, least CPU time of %d measurements\n", generations, repeats);
  std::printf("%-24s %11s %8s %8s %8s %7s %7s\n", "configuration", "draws", "run s", "true s", "Schr. s", "/true",
              "/Schr.");
  int result = 0;
  for (const Config& config :
       {Config{"default", defaults}, Config{"both institutions", institutions}, Config{"crowded, both", crowded}}) {
    double run = 1e300, floor = 1e300, schrage = 1e300;
    uint64_t draws = 0;
    for (int32_t r = 0; r < repeats; ++r) {
      RandomStream rng(1);
      run = std::min(run, TimeHeadlessRun(config.params, rng));
      const uint64_t counted = CountDraws(RandomStream(1), rng);
      if (r > 0 && counted != draws) result = 1;  // a run must take the same draws every time
      draws = counted;
      floor = std::min(floor, TimeDraws(RandomStream(1), draws));
      schrage = std::min(schrage, TimeSchrageDraws(1, draws));
    }
    std::printf("%-24s %11llu %8.3f %8.3f %8.3f %7.2f %7.2f\n", config.name, static_cast<unsigned long long>(draws),
                run, floor, schrage, run / floor, run / schrage);
  }
  std::printf("peak memory of a default headless run: %.1f MB\n", PeakMemoryKb(defaults) / 1024.0);
  if (result != 0) std::printf("runs of one configuration took different numbers of draws!\n");
  return result;
}
