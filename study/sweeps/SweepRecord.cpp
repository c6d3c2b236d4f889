#include "SweepRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <utility>

#include "AtomicFile.h"
#include "CompressedStream.h"
#include "ModelOptions.h"
#include "OutputPaths.h"
#include "Provenance.h"
#include "TaskTrajectory.h"
#include "TrajectoryCsv.h"

namespace vantorel::study {
namespace {

namespace fs = std::filesystem;

std::string AxisValue(double value, bool whole) {
  return whole ? TomlInteger(static_cast<int64_t>(value)) : TomlNumber(value);
}

// One value as itself, several as an array.
std::string AxisText(const std::vector<std::string>& values) {
  return values.size() == 1 ? values.front() : TomlArray(values);
}

bool FolderHoldsResults(const std::string& dir) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (name != ".vantorel.lock") return true;
  }
  return false;
}

// Whether a record is of `experiment`: what makes a result one the sweep may continue.
bool IsRecordOf(const RecordSummary& record, const Experiment& experiment) {
  return record.identity == Identity(experiment);
}

// Nothing when the record is of `experiment`, else a message saying why it cannot be shown
// to be.
std::optional<std::string> CheckSameExperiment(const std::string& what, const std::string& recordPath,
                                               const Experiment& experiment) {
  std::string error;
  const auto record = ReadRecord(recordPath, error);
  if (!record) {
    return what + " has no readable record (" + recordPath +
           "), so it cannot be shown to belong to this sweep; add --force to start it afresh";
  }
  if (!IsRecordOf(*record, experiment)) {
    const std::string identity = Identity(experiment);
    return what + " holds the results of another experiment (identity " + record->identity + ", this sweep " +
           identity + "); give another path, or --force to replace them";
  }
  return std::nullopt;
}

// task-12.csv, experiment.toml: the files a sweep writes in its folder, the trajectories
// also compressed (task-12.csv.gz, task-12.csv.zst), and what a writer that was stopped
// left of one: its temporary file (task-12.csv.tmp-Xy3kQz) or, from earlier versions,
// task-12.csv.part.
bool SweepWroteName(const std::string& name) {
  if (name == "experiment.toml") return true;
  std::string_view rest(name);
  if (!rest.starts_with("task-")) return false;
  rest.remove_prefix(5);
  const size_t digits = rest.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos) return false;
  rest.remove_prefix(digits);
  if (!rest.starts_with(".csv")) return false;
  rest.remove_prefix(4);
  if (rest.ends_with(".part")) {
    rest.remove_suffix(5);
  } else {
    rest = WithoutTemporarySuffix(rest);
  }
  return rest.empty() || rest == ".gz" || rest == ".zst";
}

// Removes the files an earlier sweep wrote in `dir`, and only those: regular files under
// the names a sweep gives. A link, folder or other entry under such a name is refused.
std::optional<std::string> ClearTrajectoryFolder(const std::string& what, const std::string& dir) {
  std::error_code error;
  std::vector<fs::path> remove;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (!SweepWroteName(name)) continue;
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) {
      return what + ": " + entry.path().string() +
             " is not a file a sweep wrote (a link or folder); remove it or choose another folder";
    }
    remove.push_back(entry.path());
  }
  if (error) return what + ": cannot be read (" + error.message() + ")";
  for (const fs::path& path : remove) {
    if (!fs::remove(path, error) && error)
      return what + ": " + path.string() + " cannot be removed (" + error.message() + ")";
  }
  return std::nullopt;
}

// True when `path` is a trajectory file written whole: the header, then rows, the last
// of them of generation `last` and ending in a newline (and for a compressed file, its
// compressed data whole).
bool TrajectoryIsWhole(const std::string& path, const std::string& header, int32_t last) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  std::string row;  // the last row, without its newline
  if (CompressionOf(path) != Compression::None) {
    // Read through: a compressed file's end cannot be found from its last bytes.
    StreamDecoder in;
    if (!in.Open(path)) return false;
    std::string text;  // after the header: the last line read, whole or not
    std::vector<char> chunk(size_t{1} << 20);
    bool headerSeen = false;
    while (const size_t got = in.Read(chunk.data(), chunk.size())) {
      text.append(chunk.data(), got);
      if (!headerSeen) {
        if (text.size() < header.size()) continue;
        if (!text.starts_with(header)) return false;
        text.erase(0, header.size());
        headerSeen = true;
      }
      const size_t before = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string::npos;
      if (before != std::string::npos) text.erase(0, before + 1);
    }
    if (!in.error().empty() || !headerSeen || text.empty() || text.back() != '\n') return false;
    row = text.substr(0, text.size() - 1);
  } else {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line + "\n" != header) return false;
    const auto size = fs::file_size(path, error);
    if (error || size <= header.size()) return false;
    // The last row: read back from the end (a row is well under 4 KiB).
    const std::streamoff tail = std::min<std::streamoff>(static_cast<std::streamoff>(size - header.size()), 4096);
    std::string end(static_cast<size_t>(tail), '\0');
    in.clear();
    in.seekg(-tail, std::ios::end);
    if (!in.read(end.data(), tail) || end.back() != '\n') return false;
    end.pop_back();
    row = end;
  }
  row = row.substr(row.rfind('\n') == std::string::npos ? 0 : row.rfind('\n') + 1);
  return row.starts_with("1," + std::to_string(last) + ",");
}

// True when `inner` is `outer` or lies inside it, comparing the paths as they resolve.
bool Inside(const std::string& inner, const std::string& outer) {
  const fs::path a = fs::weakly_canonical(fs::absolute(inner));
  const fs::path b = fs::weakly_canonical(fs::absolute(outer));
  auto i = a.begin();
  for (auto j = b.begin(); j != b.end(); ++j, ++i) {
    if (j->empty()) continue;  // a trailing separator
    if (i == a.end() || *i != *j) return false;
  }
  return true;
}

}  // namespace

std::string TrajectoryRecordPath(const std::string& dir) { return (fs::path(dir) / "experiment.toml").string(); }

ExistingResult LookAtOutput(const SweepOptions& options, const Experiment& experiment) {
  ExistingResult result;
  std::error_code error;
  if (!options.ToFile() || !fs::exists(options.output, error)) return result;
  result.kind = ExistingResult::Kind::Other;
  std::string problem;
  const auto record = ReadRecord(RecordPathFor(options.output), problem);
  if (!record) return result;
  result.status = record->status;
  result.tasksDone = record->tasksDone;
  result.tasksTotal = record->tasksTotal;
  if (IsRecordOf(*record, experiment)) result.kind = ExistingResult::Kind::SameExperiment;
  return result;
}

Experiment SweepExperiment(const SweepOptions& options, const SweepSetup& setup) {
  Experiment e;
  e.command = "sweep";
  const auto& axes = setup.grid.Axes();
  const auto modelOptions = ModelOptions();
  for (size_t a = 0; a < modelOptions.size(); ++a) {
    std::vector<std::string> values;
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
  // Only when compressed, so that the experiments of sweeps with plain trajectories keep
  // their identity.
  if (setup.settings.trajectoryCompression != Compression::None) {
    e.Add("trajectories-compression", TomlText(options.trajectoriesCompression));
  }
  e.Add("burn-in", TomlInteger(options.burnIn));
  // Only when given, so that the experiments of sweeps without one keep their identity.
  if (!options.window.empty()) e.Add("window", TomlText(options.window));
  // Own statistics as their canonical expressions, only when there are any (as the window).
  std::vector<std::string> own;
  for (const Statistic& s : setup.settings.own) own.push_back(TomlText(s.expression));
  if (!own.empty()) e.Add("statistic", TomlArray(own));
  return e;
}

std::optional<std::string> ClaimOutputs(const SweepOptions& options, const Experiment& experiment, SweepLocks& locks) {
  const std::string& dir = options.trajectories;
  if (options.ToFile() && !dir.empty() && Inside(options.output, dir)) {
    return "--output " + options.output + " lies in the trajectory folder " + dir +
           ", where a task's trajectory could replace it; write it elsewhere";
  }
  if (options.resume && options.force) return "--resume and --force: choose one (continue, or start afresh)";
  // The record being continued may be the --config file: it is rewritten with the same
  // experiment. Any other overlap would replace an input.
  const std::string config = options.resume ? std::string() : options.config;
  std::vector<NamedPath> outputs;
  if (options.ToFile()) {
    outputs.push_back({"--output", options.output});
    outputs.push_back({"the record of --output", RecordPathFor(options.output)});
  }
  if (!dir.empty()) outputs.push_back({"the record of --trajectories", TrajectoryRecordPath(dir)});
  if (auto problem = CheckOutputPaths({{"--config", config}}, outputs)) return problem;
  std::string error;
  if (options.ToFile()) {
    const std::string what = "--output " + options.output;
    const std::string record = RecordPathFor(options.output);
    // Read before this sweep takes the lock: "running" with no live holder is a writer
    // that died without saying so.
    std::string unread;
    if (options.resume && fs::exists(record)) {
      if (const auto read = ReadRecord(record, unread))
        locks.resumedStatus = LiveStatus(*read, LockPathForFile(options.output));
    }
    if (!options.dryRun) locks.output = OutputLock::ForFile(options.output, what, error);
    if (!options.dryRun && !locks.output) return error;
    const bool hasRows = fs::exists(options.output);
    if ((hasRows || fs::exists(record)) && !options.force) {
      if (!options.resume) {
        return what + (hasRows ? ": the file exists" : ": its record " + record + " exists") +
               "; add --resume to continue it or --force to replace it";
      }
      if (auto problem = CheckSameExperiment(what, record, experiment)) return problem;
    }
  }
  if (!dir.empty() && options.dryRun) {
    if (fs::is_directory(dir) && FolderHoldsResults(dir) && options.resume) {
      return CheckSameExperiment("--trajectories " + dir, TrajectoryRecordPath(dir), experiment);
    }
  } else if (!dir.empty()) {
    const std::string what = "--trajectories " + dir;
    std::error_code made;
    fs::create_directories(dir, made);
    if (made || !fs::is_directory(dir)) {
      return what + ": cannot be created (" + (made ? made.message() : std::string("not a directory")) + ")";
    }
    locks.trajectories = OutputLock::ForFolder(dir, what, error);
    if (!locks.trajectories) return error;
    if (options.force) {
      if (auto problem = ClearTrajectoryFolder(what, dir)) return problem;
    } else if (FolderHoldsResults(dir)) {
      if (!options.resume) {
        return what + ": the folder holds results; add --resume to continue them or --force to replace them";
      }
      if (auto problem = CheckSameExperiment(what, TrajectoryRecordPath(dir), experiment)) return problem;
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckTrajectories(const std::string& dir, const SweepSetup& setup,
                                             const std::vector<bool>& done, bool perGroup) {
  if (dir.empty()) return std::nullopt;
  const std::string& header = perGroup ? kPerGroupHeader : kPopulationHeader;
  for (size_t slot = 0; slot < done.size(); ++slot) {
    if (!done[slot]) continue;
    const int64_t number = setup.shard.Task(static_cast<int64_t>(slot));
    const std::string path = TaskTrajectoryPath(dir, number, setup.settings.trajectoryCompression);
    if (!TrajectoryIsWhole(path, header, setup.grid.Task(number).params.generations - 1)) {
      return "--resume: the summary holds task " + std::to_string(number) + ", but its trajectory " + path +
             " is missing or not whole, so the sweep cannot be continued as it is; use --force to start afresh";
    }
  }
  return std::nullopt;
}

SweepRecordKeeper::SweepRecordKeeper(const SweepOptions& options, Experiment experiment, int64_t shardTasks,
                                     int64_t sweepTasks)
    : options_(options), experiment_(std::move(experiment)), provenance_(StartProvenance(shardTasks)) {
  if (options.shard != "1/1") provenance_.shard = options.shard;
  provenance_.sweepTasks = sweepTasks;
}

std::optional<std::string> SweepRecordKeeper::Write(int64_t done, const std::string& status, bool ended) {
  provenance_.tasksDone = done;
  provenance_.status = status;
  if (ended) provenance_.ended = UtcNow();
  const std::string text = RecordText(experiment_, provenance_);
  std::string error;
  bool written = true;
  // When the sweep ends and its record cannot be replaced (a full disk), the record is
  // rewritten in place rather than left saying "running".
  const auto write = [&](const std::string& path) {
    if (WriteFileAtomically(path, text, error)) return true;
    std::string ignored;
    if (ended && RewriteInPlace(path, text, ignored)) error += " (rewritten in place instead)";
    return false;
  };
  if (options_.ToFile()) written = write(RecordPathFor(options_.output));
  if (!options_.trajectories.empty()) written = write(TrajectoryRecordPath(options_.trajectories)) && written;
  if (!written) return error;
  return std::nullopt;
}

}  // namespace vantorel::study
