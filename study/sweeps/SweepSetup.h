#pragma once
// A sweep's options once checked: the grid, the shard to run and how each task runs.
#include <optional>
#include <string>
#include <vector>

#include "SweepGrid.h"
#include "SweepOptions.h"
#include "SweepShard.h"
#include "SweepTaskRun.h"
#include "SwitchSchedule.h"

namespace vantorel::study {

struct SweepSetup {
  SweepSetup() = default;
  SweepSetup(const SweepSetup&) = delete;  // settings.switchChanges points into it
  SweepSetup& operator=(const SweepSetup&) = delete;

  SweepGrid grid;
  Shard shard;
  TaskSettings settings;
  std::vector<SwitchChange> switchChanges;
};

// Checks every option and the whole grid; nothing is written before this passes.
// Returns the first problem as a one-line message.
std::optional<std::string> PrepareSweep(const SweepOptions& options, SweepSetup& setup);

// --trajectories-compression: "none" (or nothing), "gz" or "zst"; else the problem.
std::optional<std::string> ReadTrajectoriesCompression(const std::string& text, Compression& compression);

}  // namespace vantorel::study
