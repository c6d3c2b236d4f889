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
  // When resuming: the status the record gave, as LiveStatus reads it ("interrupted (...)"
  // for a "running" whose writer died).
  std::string resumedStatus;
};

// Checks, before anything is written, that the sweep may write where it is told to:
// the summary is not inside the trajectory folder; an existing summary or non-empty
// trajectory folder is continued only with --resume (and only when its record shows
// the same experiment) and replaced only with --force; no other process writes there.
// Neither the summary, its record nor the trajectory folder's record may be the --config
// file (unless resuming from the record itself) or each other, through any link; a folder
// as --output is refused. With --force, the files an earlier sweep wrote in the trajectory
// folder (experiment.toml, task-N.csv) are removed, so that none is left beside the new
// record; anything else there under those names is refused, not removed.
// Creates the trajectory folder and takes the locks.
// A dry run makes the same checks but creates nothing and takes no lock.
std::optional<std::string> ClaimOutputs(const SweepOptions& options, const Experiment& experiment, SweepLocks& locks);

// What a sweep's output holds before the sweep, as far as the sweep is concerned.
struct ExistingResult {
  enum class Kind {
    None,            // no file there
    SameExperiment,  // a result of the same experiment (its record says so): it may be resumed
    Other,           // anything else: it may only be replaced
  };
  Kind kind = Kind::None;
  std::string status;  // the record's status, when it has one
  int64_t tasksDone = 0;
  int64_t tasksTotal = 0;
};

// What options.output holds, compared with `experiment` as ClaimOutputs compares them: for
// a front end that asks whether to resume or replace before the sweep is prepared.
ExistingResult LookAtOutput(const SweepOptions& options, const Experiment& experiment);

// The record of the folder of trajectories, DIR/experiment.toml.
std::string TrajectoryRecordPath(const std::string& dir);

// When resuming with a trajectory folder: every task the summary counts as done must have
// its trajectory file whole (the header, and a last row of the task's last generation).
// Refuses, naming the first task whose file is missing or not whole.
std::optional<std::string> CheckTrajectories(const std::string& dir, const SweepSetup& setup,
                                             const std::vector<bool>& done, bool perGroup);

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
