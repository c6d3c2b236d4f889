#include "RunCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "Arguments.h"
#include "CliRunHost.h"
#include "Interrupt.h"
#include "Messages.h"
#include "ModelFlags.h"
#include "ModelOptions.h"
#include "StreamChoice.h"
#include "TrajectoryCsv.h"

namespace vantorel::cli {
namespace {

// A run command's options once checked.
struct RunSetup {
  RunParameters params;
  study::SwitchSchedule schedule;
  RandomStream rng;
};

std::optional<std::string> PrepareRun(const RunOptions& options, RunSetup& setup) {
  if (auto error = study::ReadModelValues(options.modelValues, setup.params)) return error;
  if (options.runs < 1) return "--runs " + std::to_string(options.runs) + ": must be 1 or more";
  if (options.every < 1) return "--every " + std::to_string(options.every) + ": must be 1 or more";
  std::vector<study::SwitchChange> changes;
  if (auto error = study::ParseSwitchChanges(options.switches, changes)) return error;
  if (auto error = study::CheckSwitchesReached(options.switches, changes, setup.params.rounds,
                                               "--generations " + std::to_string(setup.params.rounds))) {
    return error;
  }
  setup.schedule = study::SwitchSchedule(changes);
  std::string error;
  const std::optional<RandomStream> stream = study::MakeStream(options.rng, options.streamState, "--stream-state", error);
  if (!stream) return error;
  setup.rng = *stream;
  return std::nullopt;
}

std::optional<std::string> OpenOutput(const std::string& path, std::FILE*& file) {
  file = stdout;
  if (path.empty() || path == "-") return std::nullopt;
  file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "--output " + path + ": cannot be written (" + std::strerror(errno) + ")";
  return std::nullopt;
}

// Runs the runs one after another in one stream; returns the run that was interrupted,
// or one past the last.
int32_t RunAll(const RunOptions& options, RunSetup& setup, CliRunHost& host, Switches& boxes) {
  int32_t run = 1;
  for (; run <= options.runs; ++run) {
    host.StartRun(run);
    RunParameters params = setup.params;
    // Each run starts with the boxes as the previous one left them.
    for (const Institution i : kInstitutions) StartsOn(params, i) = boxes[i];
    RunSimulation(params, setup.rng, host);
    if (host.interrupted()) break;
  }
  return run;
}

}  // namespace

CLI::App* AddRunCommand(CLI::App& app, RunOptions& options) {
  CLI::App* run = app.add_subcommand("run", "Run the model and write its trajectory as CSV");
  AddModelOptions(*run, ModelValues::Single, options.modelValues);
  AddInstitutionOptions(*run, ModelValues::Single, options.boxes, options.switches);
  run->add_option("--stream-state", options.streamState,
                  "state of the random stream when the first run starts")
      ->type_name("S")
      ->capture_default_str();
  run->add_option("--rng", options.rng, "random generator: minstd or splitmix64")
      ->check(CLI::IsMember({"minstd", "splitmix64"}))
      ->capture_default_str();
  run->add_option("--runs", options.runs, "consecutive runs in one stream")
      ->type_name("N")
      ->transform(WholeNumber("--runs", 1, INT32_MAX))
      ->capture_default_str();
  run->add_flag("--per-group", options.perGroup, "one row per group instead of population rows");
  run->add_option("--every", options.every, "write generations that are multiples of K (and the last)")
      ->type_name("K")
      ->transform(WholeNumber("--every", 1, INT32_MAX))
      ->capture_default_str();
  run->add_option("--output", options.output, "CSV file to write (default: standard output)")->type_name("FILE");
  return run;
}

int ExecuteRun(const RunOptions& options) {
  RunSetup setup;
  if (auto error = PrepareRun(options, setup)) return Refuse(*error);
  std::FILE* file = nullptr;
  if (auto error = OpenOutput(options.output, file)) return Refuse(*error);

  InstallInterruptHandler();
  RowWriter out(file);
  out.buffer() += options.perGroup ? kPerGroupHeader : kPopulationHeader;
  Progress progress(static_cast<int64_t>(options.runs) * setup.params.rounds, "generations");
  Switches boxes;
  for (const Institution i : kInstitutions) boxes[i] = options.boxes[Index(i)] == "on";
  CliRunHost host({setup.params.rounds, options.runs, options.every, options.perGroup}, setup.schedule, boxes, out,
                  progress);
  const int32_t run = RunAll(options, setup, host, boxes);
  progress.Finish();
  const bool written = out.Close();

  if (host.interrupted()) {
    Tell("interrupted after generation " + std::to_string(host.lastGeneration()) + " of run " + std::to_string(run));
  }
  std::fprintf(stderr, "stream-state %llu\n", static_cast<unsigned long long>(setup.rng.State()));
  if (!written) {
    Tell("the output could not be written completely (" +
         (options.output.empty() ? std::string("standard output") : options.output) + ")");
    return 1;
  }
  return host.interrupted() ? 130 : 0;
}

}  // namespace vantorel::cli
