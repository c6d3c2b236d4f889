/*
 * Decides whether a sweep may write to its outputs and keeps the record beside them up to date.
 * SweepExperiment turns the options and grid into an Experiment, whose identity ClaimOutputs
 * compares with the record already on disk when a sweep is resumed. ClaimOutputs leaves the locks
 * with the caller, and SweepRecordKeeper then writes the same experiment with its progress.
 */
#include "SweepRecord.h"

#include <filesystem>
#include <utility>

#include "AtomicFile.h"
#include "ModelOptions.h"
#include "Provenance.h"

namespace vantorel::study {
namespace {

namespace fs = std::filesystem;

// Axes hold doubles even for whole options, so 500.0 on the --agents axis is written as the
// integer 500.
std::string AxisValue(double value, bool whole) {
  return whole ? TomlInteger(static_cast<int64_t>(value)) : TomlNumber(value);
}

// One value as itself, several as an array.
std::string AxisText(const std::vector<std::string>& values) {
  return values.size() == 1 ? values.front() : TomlArray(values);
}

// The lock file is passed over because ClaimOutputs has already created it in the folder by the
// time it asks; counting it would make a new folder look used.
bool FolderHoldsResults(const std::string& dir) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name != ".vantorel.lock") return true;
  }
  return false;
}

// The record's identity, or a message saying why there is none to compare.
std::optional<std::string> CheckSameExperiment(const std::string& what, const std::string& recordPath,
                                               const Experiment& experiment) {
  // Returns nothing when the identities match. A record that cannot be read is a refusal too,
  // since results of unknown origin must not be continued.
  std::string error;
  const auto record = ReadRecord(recordPath, error);
  if (!record) {
    return what + " has no readable record (" + recordPath +
           "), so it cannot be shown to belong to this sweep; add --force to start it afresh";
  }
  const std::string identity = Identity(experiment);
  if (record->identity != identity) {
    return what + " holds the results of another experiment (identity " + record->identity + ", this sweep " +
           identity + "); give another path, or --force to replace them";
  }
  return std::nullopt;
}

// True when `inner` is `outer` or lies inside it, comparing the paths as they resolve.
bool Inside(const std::string& inner, const std::string& outer) {
  // weakly_canonical also accepts a path whose last parts do not exist yet, as with an output
  // still to be written.
  const fs::path a = fs::weakly_canonical(fs::absolute(inner));
  const fs::path b = fs::weakly_canonical(fs::absolute(outer));
  auto i = a.begin();
  for (auto j = b.begin(); j != b.end(); ++j, ++i) {
    if (j->empty()) continue;  // a trailing separator
    // Comparing whole components keeps /data/output out of /data/out, which a plain text prefix
    // would let in. For /data/out/x.csv the loop reaches the end of the outer path without a
    // mismatch, so it lies inside.
    if (i == a.end() || *i != *j) return false;
  }
  return true;
}

}  // namespace

std::string TrajectoryRecordPath(const std::string& dir) { return (fs::path(dir) / "experiment.toml").string(); }

Experiment SweepExperiment(const SweepOptions& options, const SweepSetup& setup) {
  Experiment e;
  e.command = "sweep";
  const auto& axes = setup.grid.Axes();
  const auto modelOptions = ModelOptions();
  for (size_t a = 0; a < modelOptions.size(); ++a) {
    std::vector<std::string> values;
    // The axes follow the order of ModelOptions(), with one axis per institution after them, hence
    // the offset by modelOptions.size() further down.
    for (const double v : axes[a]) values.push_back(AxisValue(v, modelOptions[a].Whole()));
    e.Add(modelOptions[a].flag + 2, AxisText(values));
  }
  for (const Institution i : kInstitutions) {
    std::vector<std::string> values;
    for (const double v : axes[modelOptions.size() + Index(i)]) values.push_back(TomlText(v != 0 ? "on" : "off"));
    e.Add(Info(i).name, AxisText(values));
  }
  std::vector<std::string> switches;
  for (const std::string& text : options.switchChanges) switches.push_back(TomlText(text));
  if (!switches.empty()) e.Add("switch", TomlArray(switches));
  std::vector<std::string> cases;
  for (const std::string& text : options.cases) cases.push_back(TomlText(text));
  if (!cases.empty()) e.Add("case", TomlArray(cases));
  e.Add("replicates", TomlInteger(setup.grid.Replicates()));
  e.Add("seed", TomlText(options.seed));
  e.Add("rng", TomlText(options.rng));
  if (!options.spacing.empty()) e.Add("stream-spacing", TomlText(options.spacing));
  e.Add("every", TomlInteger(options.every));
  e.Add("per-group", TomlBool(options.perGroup));
  e.Add("burn-in", TomlInteger(options.burnIn));
  // Only when given, so that the experiments of sweeps without one keep their identity.
  if (!options.window.empty()) e.Add("window", TomlText(options.window));
  return e;
}

// Returns a message when the sweep must not start. Locks taken before a refusal stay in locks
// until the caller lets them go.
std::optional<std::string> ClaimOutputs(const SweepOptions& options, const Experiment& experiment, SweepLocks& locks) {
  const std::string& dir = options.trajectories;
  if (options.ToFile() && !dir.empty() && Inside(options.output, dir)) {
    return "--output " + options.output + " lies in the trajectory folder " + dir +
           ", where a task's trajectory could replace it; write it elsewhere";
  }
  if (options.resume && options.force) return "--resume and --force: choose one (continue, or start afresh)";
  std::string error;
  if (options.ToFile()) {
    const std::string what = "--output " + options.output;
    // The lock is taken before looking for the file, so the answer cannot be changed by another
    // sweep using the same lock. A dry run takes none and only looks.
    if (!options.dryRun) locks.output = OutputLock::Acquire(LockPathForFile(options.output), what, error);
    if (!options.dryRun && !locks.output) return error;
    if (fs::exists(options.output) && !options.force) {
      if (!options.resume) return what + ": the file exists; add --resume to continue it or --force to replace it";
      // Resuming needs a matching record only when the output exists; with no file there, --resume
      // simply starts the sweep.
      if (auto problem = CheckSameExperiment(what, RecordPathFor(options.output), experiment)) return problem;
    }
  }
  // A dry run neither creates the folder nor locks it; it compares the record only when resuming
  // into a folder that holds results.
  if (!dir.empty() && options.dryRun) {
    if (fs::is_directory(dir) && FolderHoldsResults(dir) && options.resume) {
      return CheckSameExperiment("--trajectories " + dir, TrajectoryRecordPath(dir), experiment);
    }
  } else if (!dir.empty()) {
    const std::string what = "--trajectories " + dir;
    std::error_code made;
    // The folder must exist before it can be locked, because its lock file lies inside it. An
    // existing folder is no error here.
    fs::create_directories(dir, made);
    if (made || !fs::is_directory(dir)) {
      return what + ": cannot be created (" + (made ? made.message() : std::string("not a directory")) + ")";
    }
    locks.trajectories = OutputLock::Acquire(LockPathForFolder(dir), what, error);
    if (!locks.trajectories) return error;
    if (FolderHoldsResults(dir) && !options.force) {
      if (!options.resume) {
        return what + ": the folder holds results; add --resume to continue them or --force to replace them";
      }
      if (auto problem = CheckSameExperiment(what, TrajectoryRecordPath(dir), experiment)) return problem;
    }
  }
  return std::nullopt;
}

SweepRecordKeeper::SweepRecordKeeper(const SweepOptions& options, Experiment experiment, int64_t shardTasks,
                                     int64_t sweepTasks)
    : options_(options), experiment_(std::move(experiment)), provenance_(StartProvenance(shardTasks)) {
  // The shard is noted only when the sweep is split; 1/1 means the whole sweep.
  if (options.shard != "1/1") provenance_.shard = options.shard;
  provenance_.sweepTasks = sweepTasks;
}

// Writes the whole record anew on each call, with the same text beside the output file and in the
// trajectory folder, as far as each is in use. If the first write fails the second is not tried,
// and its error is returned.
std::optional<std::string> SweepRecordKeeper::Write(int64_t done, const std::string& status, bool ended) {
  provenance_.tasksDone = done;
  provenance_.status = status;
  // The end time is set only by a call that says the sweep has ended, so earlier progress writes
  // leave it alone.
  if (ended) provenance_.ended = UtcNow();
  const std::string text = RecordText(experiment_, provenance_);
  std::string error;
  bool written = true;
  if (options_.ToFile()) written = WriteFileAtomically(RecordPathFor(options_.output), text, error);
  if (written && !options_.trajectories.empty()) {
    written = WriteFileAtomically(TrajectoryRecordPath(options_.trajectories), text, error);
  }
  if (!written) return error;
  return std::nullopt;
}

}  // namespace vantorel::study
