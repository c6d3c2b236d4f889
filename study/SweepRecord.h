#pragma once
// What keeps a sweep's results apart from other sweeps' and safe from accidents: its
// experiment (for the record and its identity), the one-writer locks, and the rules for
// outputs and trajectory folders that already exist.
#include <cstdint>
#include <optional>
#include <string>

#include "ExperimentRecord.h"
#include "OutputLock.h"
#include "SweepOptions.h"
#include "SweepSetup.h"

namespace vantorel::study {

// Everything that decides the rows, as the record and --config write it.
Experiment SweepExperiment(const SweepOptions& options, const SweepSetup& setup);

// The locks a sweep holds while it writes.
struct SweepLocks {
  std::optional<OutputLock> output;
  std::optional<OutputLock> trajectories;
};

// Checks, before anything is written, that the sweep may write where it is told to:
// the summary is not inside the trajectory folder; an existing summary or non-empty
// trajectory folder is continued only with --resume (and only when its record shows
// the same experiment) and replaced only with --force; no other process writes there.
// Creates the trajectory folder and takes the locks.
// A dry run makes the same checks but creates nothing and takes no lock.
std::optional<std::string> ClaimOutputs(const SweepOptions& options, const Experiment& experiment, SweepLocks& locks);

// The record of the folder of trajectories, DIR/experiment.toml.
std::string TrajectoryRecordPath(const std::string& dir);

// The record beside the summary (and in the trajectory folder), written when the sweep
// starts and again when it ends, with how it ended.
class SweepRecordKeeper {
 public:
  SweepRecordKeeper(const SweepOptions& options, Experiment experiment, int64_t shardTasks, int64_t sweepTasks);

  // Writes the record with `done` tasks and `status`; `ended` stamps the end time. Returns
  // why a record could not be written, or nothing.
  std::optional<std::string> Write(int64_t done, const std::string& status, bool ended);

 private:
  const SweepOptions& options_;
  Experiment experiment_;
  Provenance provenance_;
};

}  // namespace vantorel::study
