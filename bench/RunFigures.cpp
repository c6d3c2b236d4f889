// Prints the figures of a whole run side by side: its draw floor, the headless run and
// their ratio, for the default parameters and for a crowded world with every institution on.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "DrawFloor.h"
#include "RunLoop.h"

namespace vantorel::bench {
namespace {

class SilentHost : public RunHost {
 public:
  explicit SilentHost(Switches switches) : switches_(switches) {}
  Switches CurrentSwitches(int32_t) override { return switches_; }
  void GenerationDone(const World&, int32_t) override {}

 private:
  Switches switches_;
};

struct Config {
  const char* name;
  RunParameters params;
};

double TimeHeadlessRun(const RunParameters& p, RandomStream& rng) {
  SilentHost host(StartingSwitches(p));
  const auto begin = std::chrono::steady_clock::now();
  RunSimulation(p, rng, host);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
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
  RunParameters defaults;
  defaults.rounds = generations;
  RunParameters crowded = defaults;
  crowded.numAgents = 980;
  crowded.kappa = 1.0;
  crowded.migRate = 0.3;
  crowded.segOn = true;
  crowded.taxOn = true;
  for (const Config& config : {Config{"default", defaults}, Config{"crowded, all institutions", crowded}}) {
    RandomStream rng(1);
    const double run = TimeHeadlessRun(config.params, rng);
    const uint64_t draws = CountDraws(RandomStream(1), rng);
    const double floor = TimeDraws(RandomStream(1), draws);
    std::printf("%-26s %d generations: %llu draws, draw floor %.3f s, headless run %.3f s, ratio %.2f\n",
                config.name, generations, static_cast<unsigned long long>(draws), floor, run, run / floor);
  }
  std::printf("peak memory of a default headless run: %.1f MB\n", PeakMemoryKb(defaults) / 1024.0);
  return 0;
}
