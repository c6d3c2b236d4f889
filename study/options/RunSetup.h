#pragma once
// A run as every front end asks for it (RunOptions: the texts of `vantorel-cli run`'s
// options), checked into what the runs need, and consecutive runs in one stream.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RandomStream.h"
#include "RunLoop.h"
#include "RunOptions.h"
#include "RunParameters.h"
#include "SwitchSchedule.h"

namespace vantorel::study {

// A run once checked: its parameters (the starting switches among them), the switch
// schedule and the stream.
struct RunSetup {
  RunParameters params;
  SwitchSchedule schedule;
  RandomStream rng;
};

// Reads the starting switches, "on" or "off" each, into `params`; returns the runner's
// parser's message for the first that is neither.
std::optional<std::string> ReadStartingSwitches(const std::array<std::string, kInstitutionCount>& texts,
                                                RunParameters& params);

// Checks the options that decide the rows in the order the runner reports problems (the
// starting switches first, as its parser reads them) and reads them, each once; returns
// the first problem as the runner's one-line message. The outputs are not looked at.
std::optional<std::string> PrepareRun(const RunOptions& options, RunSetup& setup);

// The host of consecutive runs: told when each run starts, and whether it was stopped.
class RunsHost : public RunHost {
 public:
  virtual void StartRun(int32_t run) = 0;
  virtual bool Stopped() const = 0;
};

// Runs 1 .. `runs` one after another in the setup's stream, as pressing Run Simulation
// again: the first starts with setup.params.startingSwitches, each later one with the
// switches as the previous one left them. `switches` is set to the starting switches here
// and is what the host's CurrentSwitches changes. Returns the run that was stopped, or one
// past the last.
int32_t RunConsecutively(RunSetup& setup, int32_t runs, Switches& switches, RunsHost& host);

}  // namespace vantorel::study
