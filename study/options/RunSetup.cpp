#include "RunSetup.h"

#include "ModelOptions.h"
#include "StreamChoice.h"

namespace vantorel::study {

std::optional<std::string> PrepareRun(const RunRequest& request, RunSetup& setup) {
  if (auto error = ReadModelValues(request.modelValues, setup.params)) return error;
  // In the words the runner's own reading of these options uses.
  if (request.runs < 1)
    return "--runs " + std::to_string(request.runs) + ": must be a whole number from 1 to 2147483647";
  if (request.every < 1) {
    return "--every " + std::to_string(request.every) + ": must be a whole number from 1 to 2147483647";
  }
  std::vector<SwitchChange> changes;
  if (auto error = ParseSwitchChanges(request.switchChanges, changes)) return error;
  if (auto error = CheckSwitchesReached(request.switchChanges, changes, setup.params.generations,
                                        "--generations " + std::to_string(setup.params.generations))) {
    return error;
  }
  setup.schedule = SwitchSchedule(changes);
  std::string error;
  const std::optional<RandomStream> stream = MakeStream(request.rng, request.streamState, "--stream-state", error);
  if (!stream) return error;
  setup.rng = *stream;
  return std::nullopt;
}

int32_t RunConsecutively(RunSetup& setup, int32_t runs, Switches& switches, RunsHost& host) {
  int32_t run = 1;
  for (; run <= runs; ++run) {
    setup.schedule.Rewind();
    host.StartRun(run);
    RunParameters params = setup.params;
    for (const Institution i : kInstitutions) StartsOn(params, i) = switches[i];
    RunSimulation(params, setup.rng, host);
    if (host.Stopped()) break;
  }
  return run;
}

}  // namespace vantorel::study
