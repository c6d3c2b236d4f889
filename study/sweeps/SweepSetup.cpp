/*
 * Turns a sweep's options into a SweepSetup, stopping at the first problem and returning its text.
 * The grid comes first, because the checks on switch changes, burn-in, window and statistics
 * measure against its fewest or most generations. A failure can leave the setup partly filled, so
 * it is fit for use only after nullopt.
 */
#include "SweepSetup.h"

#include "StreamChoice.h"
#include "SummaryRow.h"
#include "TaskStreams.h"
#include "Statistics.h"
#include "SweepWindow.h"

namespace vantorel::study {
namespace {

// The cases join a grid already built, and the search for an invalid point comes last so that it
// sees them too.
std::optional<std::string> PrepareGrid(const SweepOptions& options, SweepGrid& grid) {
  if (auto error = SweepGrid::Build(options.modelValues, options.startingSwitches, options.replicates, grid)) {
    return error;
  }
  if (auto error = grid.SetCases(options.cases)) return error;
  return grid.FirstInvalidPoint();
}

std::optional<std::string> PrepareStreams(const SweepOptions& options, TaskSettings& settings) {
  std::string error;
  const std::optional<RandomStream> seed = MakeStream(options.rng, options.seed, "--seed", error);
  if (!seed) return error;
  settings.kind = seed->kind();
  // A Philox stream is identified by its key, the other kinds by their state, so the kind must be
  // known before the seed is taken.
  settings.seed = settings.kind == RandomStream::Kind::Philox ? seed->Key() : seed->State();
  return ReadSpacing(options.spacing, settings.kind, settings.spacing);
}

}  // namespace

std::optional<std::string> ReadTrajectoriesCompression(const std::string& text, Compression& compression) {
  if (text == "none" || text.empty()) {
    compression = Compression::None;
  } else if (text == "gz") {
    compression = Compression::Gzip;
  } else if (text == "zst") {
    compression = Compression::Zstd;
  } else {
    return "--trajectories-compression " + text + ": must be none, gz or zst";
  }
  return std::nullopt;
}

std::optional<std::string> PrepareSweep(const SweepOptions& options, SweepSetup& setup) {
  if (auto error = PrepareGrid(options, setup.grid)) return error;
  if (auto error = ParseSwitchChanges(options.switchChanges, setup.switchChanges)) return error;
  // Measured against the longest task: with 100 and 500 generations in the grid the limit is 500,
  // while the burn-in and window checks below use 100.
  if (auto error = CheckSwitchesReached(
          options.switchChanges, setup.switchChanges, setup.grid.MostGenerations(),
          "the largest --generations of the grid, " + std::to_string(setup.grid.MostGenerations()))) {
    return error;
  }
  if (auto error = PrepareStreams(options, setup.settings)) return error;
  TaskSettings& settings = setup.settings;
  // A pointer into the setup, which copies of the settings share, so the setup must outlive them.
  settings.switchChanges = &setup.switchChanges;
  settings.switchChangesColumn = SwitchesColumn(setup.switchChanges);
  settings.trajectoryDir = options.trajectories;
  settings.every = options.every;
  settings.perGroup = options.perGroup;
  settings.burnIn = options.burnIn;
  // Against every task's generations, cases included: a burn-in past a task's last
  // generation would leave its statistics without a generation.
  if (auto error = BurnInProblem(options.burnIn, setup.grid.FewestGenerations())) return error;
  // A window takes over the burn-in's field: 20:80 sets burnIn to 20 and windowEnd to 80. A
  // burn-in of 0 counts as not given and passes beside a window.
  if (!options.window.empty()) {
    if (options.burnIn != 0) return "--window and --burn-in: give one (--window FROM:TO starts at FROM)";
    Window window;
    if (auto error = ParseWindow(options.window, window)) return error;
    if (auto error = WindowProblem(window, setup.grid.FewestGenerations())) return error;
    settings.burnIn = window.from;
    settings.windowEnd = window.to;
  }
  if (auto error = ParseOwnStatistics(options.statistics, settings.own)) return error;
  for (const Statistic& s : settings.own) {
    if (auto error = StatisticWindowProblem(s, setup.grid.FewestGenerations())) return error;
  }
  if (options.perGroup && options.trajectories.empty()) return "--per-group needs --trajectories DIR";
  if (auto error = ReadTrajectoriesCompression(options.trajectoriesCompression, settings.trajectoryCompression)) {
    return error;
  }
  // Tests the parsed value, so an explicit "none" passes without a directory.
  if (settings.trajectoryCompression != Compression::None && options.trajectories.empty()) {
    return "--trajectories-compression needs --trajectories DIR";
  }
  // In the words the runner's own reading of these options uses.
  for (const auto& [flag, value] : {std::pair{"--every", options.every}, std::pair{"--jobs", options.jobs}}) {
    if (value < 1)
      return std::string(flag) + " " + std::to_string(value) + ": must be a whole number from 1 to 2147483647";
  }
  if (auto error = ParseShard(options.shard, setup.shard)) return error;
  if (options.resume && !options.ToFile()) return "--resume needs the --output FILE of the sweep to continue";
  return std::nullopt;
}

}  // namespace vantorel::study
