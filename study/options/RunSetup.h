#pragma once
// A run request as every front end takes it (the texts of `vantorel-cli run`'s options),
// checked into what the runs need, and consecutive runs in one stream.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RandomStream.h"
#include "RunLoop.h"
#include "RunParameters.h"
#include "SwitchSchedule.h"

namespace vantorel::study {

struct RunRequest {
  std::vector<std::string> modelValues;    // one text per model option, in ModelOptions() order
  std::vector<std::string> switchChanges;  // "GEN:seg=on|off[,tax=on|off]" each
  std::string streamState = "1";
  std::string rng = "minstd";
  int32_t runs = 1;
  int32_t every = 1;
};

// A request once checked.
struct RunSetup {
  RunParameters params;
  SwitchSchedule schedule;
  RandomStream rng;
};

// Checks the request in the order the runner reports problems; returns the first one as
// the runner's one-line message.
std::optional<std::string> PrepareRun(const RunRequest& request, RunSetup& setup);

// The host of consecutive runs: told when each run starts, and whether it was stopped.
class RunsHost : public RunHost {
 public:
  virtual void StartRun(int32_t run) = 0;
  virtual bool Stopped() const = 0;
};

// Runs 1 .. `runs` one after another in the setup's stream, as pressing Run Simulation
// again: each run starts with the switches as the previous one left them. `switches` holds the
// switches at the start and is what the host's CurrentSwitches changes. Returns the run that
// was stopped, or one past the last.
int32_t RunConsecutively(RunSetup& setup, int32_t runs, Switches& switches, RunsHost& host);

}  // namespace vantorel::study
