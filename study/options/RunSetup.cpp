/*
 * Turns the option texts of a run into parameters, a switch schedule and a stream, then plays runs
 * one after another on them. PrepareRun has to succeed before RunConsecutively, since it fills the
 * setup piece by piece and returns at the first problem. The runs share the stream and the
 * switches, and only the schedule starts over.
 */
#include "RunSetup.h"

#include "ModelOptions.h"
#include "StreamChoice.h"

namespace vantorel::study {

std::optional<std::string> ReadStartingSwitches(const std::array<std::string, kInstitutionCount>& texts,
                                                RunParameters& params) {
  for (const Institution i : kInstitutions) {
    const std::string& text = texts[Index(i)];
    if (text != "on" && text != "off") return std::string("--") + Info(i).name + ": " + text + " not in {on,off}";
    StartsOn(params, i) = text == "on";
  }
  return std::nullopt;
}

std::optional<std::string> PrepareRun(const RunOptions& options, RunSetup& setup) {
  // The runner's parser refuses a starting switch before it reads anything else.
  if (auto error = ReadStartingSwitches(options.startingSwitches, setup.params)) return error;
  if (auto error = ReadModelValues(options.modelValues, setup.params)) return error;
  // In the words the runner's own reading of these options uses.
  if (options.runs < 1)
    return "--runs " + std::to_string(options.runs) + ": must be a whole number from 1 to 2147483647";
  if (options.every < 1) {
    return "--every " + std::to_string(options.every) + ": must be a whole number from 1 to 2147483647";
  }
  std::vector<SwitchChange> changes;
  if (auto error = ParseSwitchChanges(options.switchChanges, changes)) return error;
  // Needs the generations that ReadModelValues has just stored; with 100 of them, 99 is the last
  // generation a change may name.
  if (auto error = CheckSwitchesReached(options.switchChanges, changes, setup.params.generations,
                                        "--generations " + std::to_string(setup.params.generations))) {
    return error;
  }
  setup.schedule = SwitchSchedule(changes);
  std::string error;
  const std::optional<RandomStream> stream = MakeStream(options.rng, options.streamState, "--stream-state", error);
  if (!stream) return error;
  setup.rng = *stream;
  return std::nullopt;
}

int32_t RunConsecutively(RunSetup& setup, int32_t runs, Switches& switches, RunsHost& host) {
  switches = setup.params.startingSwitches;
  int32_t run = 1;
  for (; run <= runs; ++run) {
    // Applying the schedule only moves forward through its changes, so a later run would otherwise
    // miss those already passed.
    setup.schedule.Rewind();
    host.StartRun(run);
    RunSimulation(setup.params, setup.rng, host);
    // Leaving before the increment returns the stopped run's own number; three unstopped runs
    // return 4.
    if (host.Stopped()) break;
  }
  return run;
}

}  // namespace vantorel::study
