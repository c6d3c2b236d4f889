#include "SweepCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "Interrupt.h"
#include "Messages.h"
#include "StreamChoice.h"
#include "SummaryRow.h"
#include "AtomicFile.h"
#include "Provenance.h"
#include "SweepRecord.h"
#include "SweepResume.h"
#include "SweepSetup.h"
#include "SweepWorkers.h"
#include "TaskStreams.h"

namespace vantorel::cli {
namespace {

// The generator whose streams never overlap, advised when a sweep's streams do.
constexpr const char* kRoomiestRng = "philox";

// The end of an overlap warning: the roomiest generator, unless the sweep has it already,
// then what the sweep itself can change.
std::string OverlapAdvice(RandomStream::Kind kind, const std::string& ownRemedy) {
  if (std::string(study::RngName(kind)) == kRoomiestRng) return "use " + ownRemedy;
  return std::string("use --rng ") + kRoomiestRng + " or " + ownRemedy;
}

void WarnIfStreamsWrap(const study::SweepGrid& grid, const study::TaskSettings& settings) {
  const int64_t tasks = grid.TaskCount();
  if (!study::StreamsWrap(settings.kind, tasks, settings.spacing)) return;
  std::fprintf(stderr,
               "vantorel-cli: warning: %lld tasks spaced %llu draws apart need more than the period of %s, so "
               "their streams overlap; %s\n",
               static_cast<long long>(tasks), static_cast<unsigned long long>(settings.spacing),
               study::RngName(settings.kind),
               OverlapAdvice(settings.kind, "fewer tasks (or a smaller --stream-spacing if runs are short)").c_str());
}

// Standard output, or the file: appended to after its complete rows when resuming,
// replaced otherwise.
std::optional<std::string> OpenOutput(const SweepOptions& options, const ExistingRows& existing, std::FILE*& file) {
  file = stdout;
  if (options.ToDevice()) file = std::fopen(options.output.c_str(), "wb");
  if (file == nullptr) return "--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")";
  if (!options.ToFile()) return std::nullopt;
  if (auto error = DropCutRow(options.output, existing)) return error;
  file = std::fopen(options.output.c_str(), existing.hasHeader ? "ab" : "wb");
  if (file == nullptr) return "--output " + options.output + ": cannot be written (" + std::strerror(errno) + ")";
  return std::nullopt;
}

// Writes the header unless resuming, then the rows of the tasks still to run.
WorkOutcome WriteRows(const SweepOptions& options, const SweepSetup& setup, const ExistingRows& existing,
                      std::FILE* file, int64_t toRun) {
  study::RowWriter out(file);
  if (!existing.hasHeader) out.buffer() += study::SummaryHeader();
  const bool headerWritten = out.Flush();
  WorkOutcome outcome;
  if (headerWritten && toRun > 0) outcome = RunWorkers(setup, existing, out, options.jobs, toRun);
  if (!out.Close() || !headerWritten) outcome.outputFailed = true;
  return outcome;
}

// Warns of overlapping streams and says why the sweep ended early; returns the exit status.
int Report(const SweepOptions& options, const SweepSetup& setup, const ExistingRows& existing,
           const WorkOutcome& outcome, int64_t toRun) {
  if (outcome.overruns > 0) {
    std::fprintf(
        stderr,
        "vantorel-cli: warning: %lld tasks took more draws than the stream spacing (up to %llu > %llu), "
        "so their streams ran into those of the following tasks; %s\n",
        static_cast<long long>(outcome.overruns), static_cast<unsigned long long>(outcome.mostDraws),
        static_cast<unsigned long long>(setup.settings.spacing),
        OverlapAdvice(setup.settings.kind, "a larger --stream-spacing (or fewer tasks if they then no longer fit)")
            .c_str());
  }
  if (outcome.outputFailed) {
    Tell("the output could not be written completely (" +
         (options.ToFile() ? options.output : std::string("standard output")) + ")");
    return 1;
  }
  if (outcome.failedTrajectory != 0) {
    Tell("the trajectory of task " + std::to_string(outcome.failedTrajectory) + " could not be written to " +
         setup.settings.trajectoryDir);
    return 1;
  }
  if (outcome.written < toRun) {
    const int64_t shardTasks = setup.shard.Size(setup.grid.TaskCount());
    Tell("interrupted: " + std::to_string(existing.doneCount + outcome.written) + " of " + std::to_string(shardTasks) +
         " tasks written" + (options.ToFile() ? "; the same command with --resume runs the rest" : ""));
    return 130;
  }
  return 0;
}

// The record beside the summary (and in the trajectory folder), written when the sweep
// starts and again when it ends, with how it ended.
class SweepRecordKeeper {
 public:
  SweepRecordKeeper(const SweepOptions& options, study::Experiment experiment, int64_t shardTasks, int64_t sweepTasks)
      : options_(options), experiment_(std::move(experiment)), provenance_(StartProvenance(shardTasks)) {
    if (options.shard != "1/1") provenance_.shard = options.shard;
    provenance_.sweepTasks = sweepTasks;
  }

  bool Write(int64_t done, const std::string& status, bool ended) {
    provenance_.tasksDone = done;
    provenance_.status = status;
    if (ended) provenance_.ended = study::UtcNow();
    const std::string text = study::RecordText(experiment_, provenance_);
    std::string error;
    bool written = true;
    if (options_.ToFile()) written = study::WriteFileAtomically(study::RecordPathFor(options_.output), text, error);
    if (written && !options_.trajectories.empty()) {
      written = study::WriteFileAtomically(TrajectoryRecordPath(options_.trajectories), text, error);
    }
    if (!written) Tell("the record could not be written: " + error);
    return written;
  }

 private:
  const SweepOptions& options_;
  study::Experiment experiment_;
  study::Provenance provenance_;
};

std::string EndStatus(const WorkOutcome& outcome, int64_t toRun, int64_t done, int64_t shardTasks) {
  if (outcome.outputFailed) return "failed: the output could not be written";
  if (outcome.failedTrajectory != 0) {
    return "failed: the trajectory of task " + std::to_string(outcome.failedTrajectory) + " could not be written";
  }
  if (outcome.written < toRun) {
    return "interrupted with " + std::to_string(done) + " of " + std::to_string(shardTasks) + " tasks written";
  }
  return "complete";
}

}  // namespace

int ExecuteSweep(const SweepOptions& options) {
  SweepSetup setup;
  if (auto error = PrepareSweep(options, setup)) return Refuse(*error);
  study::Experiment experiment = SweepExperiment(options, setup);
  SweepLocks locks;
  if (auto error = ClaimOutputs(options, experiment, locks)) return Refuse(*error);
  ExistingRows existing;
  if (options.resume) {
    if (auto error = ReadExistingRows(options.output, setup, existing)) return Refuse(*error);
  }
  const int64_t shardTasks = setup.shard.Size(setup.grid.TaskCount());
  const int64_t toRun = shardTasks - existing.doneCount;
  WarnIfStreamsWrap(setup.grid, setup.settings);
  if (options.dryRun) {
    std::printf("%lld\n", static_cast<long long>(toRun));
    return 0;
  }

  std::FILE* file = nullptr;
  if (auto error = OpenOutput(options, existing, file)) return Refuse(*error);
  SweepRecordKeeper record(options, std::move(experiment), shardTasks, setup.grid.TaskCount());
  if (!record.Write(existing.doneCount, "running", false)) return 1;
  if (options.resume) {
    Tell("resuming: " + std::to_string(existing.doneCount) + " of " + std::to_string(shardTasks) +
         " tasks are already in " + options.output);
  }
  InstallInterruptHandler();
  const WorkOutcome outcome = WriteRows(options, setup, existing, file, toRun);
  const int64_t done = existing.doneCount + outcome.written;
  const bool recorded = record.Write(done, EndStatus(outcome, toRun, done, shardTasks), true);
  const int status = Report(options, setup, existing, outcome, toRun);
  return status == 0 && !recorded ? 1 : status;
}

}  // namespace vantorel::cli
